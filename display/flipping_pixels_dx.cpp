/*
 * Builds a chain of surfaces in which block 0 is the one shown, and brings a back block to the
 * front by copying its pixels onto block 0. setGeometry() passes its work to
 * createDirectDrawSurfaces(), which fills the list with empty blocks, then creates the surface of
 * block 0, then those of the back blocks, since these take their format, origin or shifts from
 * block 0. The one-shot flags of setNextCreation() and the 3D setting must be in place before
 * that. flip() and setFront() share the index front, while windowed, kept from the last creation,
 * picks the way flip() copies.
 */
#include "display/flipping_pixels_dx.h"

#include "display/device.h"
#include "display/display.h"
#include "display/display_dx.h"
#include "display/test_seams.h"

#include <cstring>
#include <new>

sdm_cFlippingPixelsDx::sdm_cFlippingPixelsDx(const std::uint32_t* frontCaps, const char* logFile) : sdm_cLog(logFile)
{
    // Without caps the array stays null, and createFrontBlock() falls back to its own default
    // capability word.
    if (!frontCaps) return;
    // A hit seam takes the same path as a failed allocation. The object stays usable after either,
    // with the default caps.
    if (!sdm_cTestSeams::Hit(sdm_eSeam::AllocateObject)) m_pFrontSurfCaps.reset(new (std::nothrow) std::uint32_t[4]);
    if (!m_pFrontSurfCaps) {
        write("ERROR : sdm_cFlippingPixelsDx::sdm_cFlippingPixelsDx() : Not enough memory for m_pFrontSurfCaps\n");
        return;
    }
    std::memcpy(m_pFrontSurfCaps.get(), frontCaps, 4 * sizeof(std::uint32_t));
}

sdm_cFlippingPixelsDx::~sdm_cFlippingPixelsDx() { blocks.RemoveAll(); }

// Gives the block that the next flip() will show. With 3 blocks, front 0 gives 1, front 1 gives 2
// and front 2 gives 1 again; with 2 blocks the answer is block 1 every time. The count test also
// keeps the modulo from dividing by zero.
sdm_cPixels* sdm_cFlippingPixelsDx::getBackPixels() const
{
    const unsigned count = blocks.Count();
    if (count < 2) return nullptr; // a chain without back blocks has nothing behind the front
    return blocks.Get(front % (count - 1) + 1);
}

bool sdm_cFlippingPixelsDx::setGeometry(unsigned nbBlocks, unsigned width, unsigned height, unsigned bitsPerPixel)
{
    if (createDirectDrawSurfaces(nbBlocks, width, height, bitsPerPixel)) return true;
    // Adds the requested geometry to the log, whichever step of the creation failed.
    write("sdm_cFlippingPixelsDx::setGeometry() : createDirectDrawSurfaces() returned false with parameters "
          "(%d,%d,%d,%d)\n",
          static_cast<int>(nbBlocks), static_cast<int>(width), static_cast<int>(height), static_cast<int>(bitsPerPixel));
    return false;
}

bool sdm_cFlippingPixelsDx::createDirectDrawSurfaces(unsigned nbBlocks, unsigned width, unsigned height,
                                                     unsigned bitsPerPixel)
{
    if (nbBlocks <= 1) {
        write("sdm_cFlippingPixelsDx::createDirectDrawSurfaces() : You must specify at least 2 blocs (%d specified) "
              "for flipping chain\n",
              static_cast<int>(nbBlocks));
        return false;
    }
    // This test and the one on nbBlocks come before the list is emptied, so a call they refuse
    // leaves the existing chain as it was.
    if (!sdm_cDevice::Instance()) {
        write("ERROR : sdm_cFlippingPixelsDx::createDirectDrawSurfaces() : No sdm_cDisplayDx initialized...Can't get "
              "DirectDraw object\n");
        return false;
    }
    // From here on the old chain is gone: a later failure returns false with the new one empty or
    // partly built.
    blocks.RemoveAll();
    front = 0;
    for (unsigned i = 0; i < nbBlocks; ++i) {
        sdm_cPixelsDx* block = sdm_cTestSeams::Hit(sdm_eSeam::AllocateObject)
                                   ? nullptr
                                   : new (std::nothrow) sdm_cPixelsDx(use3D, getLogFile(), false);
        if (!block) {
            write("ERROR : sdm_cFlippingPixelsDx::createDirectDrawSurfaces() : Not enough memory to allocate surfaces "
                  "list for %d surfaces\n",
                  static_cast<int>(nbBlocks));
            return false;
        }
        // The list takes over the block only when Insert() succeeds, so a refused block has to be
        // deleted here.
        if (sdm_cTestSeams::Hit(sdm_eSeam::GrowList) || !blocks.Insert(block, 1)) {
            delete block;
            write("ERROR : sdm_cFlippingPixelsDx::createDirectDrawSurfaces() : Can't add surface %d in list\n",
                  static_cast<int>(i));
            return false;
        }
    }
    sdm_cPixelsDx* block0 = blocks.Get(0);
    if (!block0) {
        write("ERROR : sdm_cFlippingPixelsDx::createDirectDrawSurfaces() : Can't get pixelsDx at index 0\n");
        return false;
    }
    if (!createFrontBlock(*block0, nbBlocks, width, height, bitsPerPixel)) return false;
    if (!createBackBlocks(nbBlocks, width, height)) return false;
    // Runs after createBackBlocks() because each block must have its surface first. Block 0 is
    // left out of the loop.
    if (use3D) {
        for (unsigned i = 1; i < nbBlocks; ++i) {
            sdm_cPixelsDx* block = blocks.Get(i);
            if (!block) {
                write("ERROR : sdm_cFlippingPixelsDx::createDirectDrawSurfaces() : Can't get pPix at index%d\n",
                      static_cast<int>(i));
                return false;
            }
            if (!block->create3DCaps()) {
                write("ERROR : sdm_cFlippingPixelsDx::createDirectDrawSurfaces() : Can't create 3D Caps on surfaces\n");
                return false;
            }
        }
    }
    return true;
}

bool sdm_cFlippingPixelsDx::createFrontBlock(sdm_cPixelsDx& block0, unsigned nbBlocks, unsigned width,
                                             unsigned height, unsigned bitsPerPixel)
{
    sdm_sSurfaceDesc desc;
    desc.size = 124;
    desc.flags = SDM_DDSD_CAPS | SDM_DDSD_HEIGHT | SDM_DDSD_WIDTH | SDM_DDSD_BACKBUFFERCOUNT | SDM_DDSD_PIXELFORMAT;
    desc.width = width;
    desc.height = height;
    // The front block is not counted: a chain of 3 blocks asks for 2 back buffers.
    desc.backBufferCount = nbBlocks - 1;
    // The caller's four words replace the default caps as a whole; the 3D bit is then added to
    // either set.
    if (m_pFrontSurfCaps)
        std::memcpy(desc.caps, m_pFrontSurfCaps.get(), sizeof(desc.caps));
    else
        desc.caps[0] = SDM_DDSCAPS_OFFSCREENPLAIN | SDM_DDSCAPS_FLIP | SDM_DDSCAPS_COMPLEX;
    if (use3D) desc.caps[0] |= SDM_DDSCAPS_3DDEVICE;
    // Replaces the whole flag set, dropping width and height, so it must come before the two lines
    // that clear single bits, or it would set them again. With all three one-shot flags on, only
    // SDM_DDSD_CAPS is left.
    if (primaryNext) desc.flags = SDM_DDSD_CAPS | SDM_DDSD_BACKBUFFERCOUNT | SDM_DDSD_PIXELFORMAT;
    if (screenFormatNext) desc.flags &= ~SDM_DDSD_PIXELFORMAT;
    // Kept beyond the one-shot flag, because createBackBlocks() and every later flip() depend on
    // it.
    windowed = windowedNext;
    if (windowedNext) desc.flags &= ~SDM_DDSD_BACKBUFFERCOUNT;
    // Cleared before the surface is created, so a retry after a failure needs setNextCreation()
    // again.
    primaryNext = screenFormatNext = windowedNext = false;

    return block0.createSurfaceInFormat(desc, bitsPerPixel, *this, "sdm_cFlippingPixelsDx::createDirectDrawSurfaces()",
                                        true);
}

// Relies on the caller having checked the device and block 0, and on block 0 already having its
// surface; none of these is tested again here.
bool sdm_cFlippingPixelsDx::createBackBlocks(unsigned nbBlocks, unsigned width, unsigned height)
{
    sdm_cPixelsDx* block0 = blocks.Get(0);
    sdm_cDevice* device = sdm_cDevice::Instance();
    for (unsigned i = 1; i < nbBlocks; ++i) {
        sdm_cPixelsDx* block = blocks.Get(i);
        if (!block) {
            write("\nERROR : sdm_cFlippingPixelsDx::createDirectDrawSurfaces() : Can't get pPix at index %d\n",
                  static_cast<int>(i));
            return false;
        }
        sdm_sSurfaceDesc desc;
        desc.size = 124;
        desc.caps[0] = SDM_DDSCAPS_OFFSCREENPLAIN | SDM_DDSCAPS_3DDEVICE;
        sdm_cSurface* surface = nullptr;
        if (windowed) {
            // A separate offscreen block of the client area's size in the screen's format.
            desc.flags = SDM_DDSD_CAPS | SDM_DDSD_WIDTH | SDM_DDSD_HEIGHT;
            desc.width = width;
            desc.height = height;
            if (sdm_Result hr = device->CreateSurface(desc, &surface); hr != SDM_OK) {
                write("ERROR : sdm_cFlippingPixelsDx::createDirectDrawSurfaces() : Can't create surface.\n");
                sdm_LogErrorCodeOnCurrentDisplay(hr);
                return false;
            }
        } else {
            // The next surface of the chain: the front block's size and format.
            desc.flags = SDM_DDSD_CAPS | SDM_DDSD_WIDTH | SDM_DDSD_HEIGHT | SDM_DDSD_PIXELFORMAT;
            // Read from block 0 and not from the arguments, since a primary block is created
            // without the requested width and height.
            desc.width = block0->getWidth();
            desc.height = block0->getHeight();
            desc.pixelFormat = block0->m_pddSurface->Desc().pixelFormat;
            if (sdm_Result hr = device->CreateSurface(desc, &surface); hr != SDM_OK) {
                write("\nERROR : sdm_cFlippingPixelsDx::createDirectDrawSurfaces() : Can't get attached surface.\n");
                sdm_LogErrorCodeOnCurrentDisplay(hr);
                return false;
            }
        }
        // Windowed, back blocks stand for the client area too: viewports land on them at their
        // screen positions, and a flip puts them back there.
        if (windowed) surface->SetOrigin(block0->m_pddSurface->OriginX(), block0->m_pddSurface->OriginY());
        block->adoptSurface(surface);
        block->useShifts(*block0->placement);
    }
    return true;
}

// Copies a whole block onto block 0 without touching front or the log, so that flip() can react to
// the result code before anything is reported. Both blocks must exist in the list; the callers
// check that.
sdm_Result sdm_cFlippingPixelsDx::flipTo(unsigned index)
{
    if (sdm_cTestSeams::Hit(sdm_eSeam::Flip)) return DDERR_NOFLIPHW;
    sdm_cPixelsDx* block0 = blocks.Get(0);
    sdm_cPixelsDx* shown = blocks.Get(index);
    if (!block0->m_pddSurface || !shown->m_pddSurface) return DDERR_INVALIDOBJECT;
    // Block 0 has nothing to copy onto itself, so setFront(0) changes the index and leaves the
    // pixels shown as they are.
    if (block0 == shown) return SDM_OK;
    return block0->m_pddSurface->Blt(nullptr, shown->m_pddSurface.get(), nullptr, sdm_sBltFx{});
}

bool sdm_cFlippingPixelsDx::flip()
{
    const unsigned count = blocks.Count();
    if (count == 0) {
        write("ERROR : sdm_cFlippingPixelsDx::flip() : No pixelsBlock in chain list\n");
        return false;
    }
    front = front + 1;
    // Wraps to 1 and not to 0, as block 0 is only the target of the copies: with 3 blocks front
    // runs 0, 1, 2, 1, 2.
    if (front >= count) front = 1;
    sdm_cPixelsDx* block0 = blocks.Get(0);
    sdm_cPixelsDx* current = blocks.Get(front);
    if (!block0 || !current) {
        write("ERROR : sdm_cFlippingPixelsDx::flip() : Can't get pPix0 or pCurPix at index %d\n", static_cast<int>(front));
        return false;
    }
    if (windowed) {
        // The cast gives null both when there is no current display and when it is of another
        // type.
        const sdm_cDisplayDx* display = dynamic_cast<const sdm_cDisplayDx*>(sdm_cDisplay::getCurrent());
        if (!display) {
            write("ERROR : sdm_cFlippingPixelsDx::flip() : Can't get displayDx.\n");
            return false;
        }
        sdm_cDevice* device = sdm_cDevice::Instance();
        if (!device) {
            write("ERROR : sdm_cFlippingPixelsDx::flip() : No sdm_cDisplayDx initialized...Can't get DirectDraw "
                  "object\n");
            return false;
        }
        // Waiting first lets the copy start between two screen refreshes. A failed wait is only
        // logged, and the copy still goes ahead.
        if (sdm_Result hr = device->WaitForVerticalBlank(); hr != SDM_OK) {
            write("\tWARNING : sdm_cFlippingPixelsDx::flip() : WaitForVerticalBlank() returned an error...");
            sdm_LogErrorCodeOnCurrentDisplay(hr);
        }
        // Asked for on each flip and not kept from the creation. Only left and top are used; the
        // size is that of the back block, so nothing is scaled. A 640 by 480 block with the
        // rectangle at (100, 50) covers x 100 to 739 and y 50 to 529.
        const sdm_sRect screen = display->getScreenRect();
        const float w = static_cast<float>(current->getWidth()), h = static_cast<float>(current->getHeight());
        if (!block0->copy(current, static_cast<float>(screen.left), static_cast<float>(screen.top), w, h, 0, 0, w, h)) {
            write("\tERROR : sdm_cFlippingPixelsDx::flip() : Can't copy pCurPix to surface\n");
            return false;
        }
        return true;
    }
    sdm_Result hr = flipTo(front);
    // A lost surface gets one restore and one more try. The second result replaces hr, so the test
    // below reports a failure of either attempt, including a surface lost again.
    if (hr == DDERR_SURFACELOST) {
        write("WARNING : sdm_cFlippingPixelsDx::flip() : Surface perdue...Restitution surface...");
        if (sdm_Result restored = block0->m_pddSurface->Restore(); restored != SDM_OK) {
            write("ERROR...");
            sdm_LogErrorCodeOnCurrentDisplay(restored);
            return false;
        }
        write("OK.\n");
        hr = flipTo(front);
    }
    if (hr != SDM_OK) {
        write("ERROR...sdm_cFlippingPixelsDx::flip() : Can't flip primary surface.\n");
        sdm_LogErrorCodeOnCurrentDisplay(hr);
        return false;
    }
    return true;
}

bool sdm_cFlippingPixelsDx::setFront(unsigned block)
{
    // Comes before the range test, so asking for the current index succeeds without a copy, even 0
    // on an empty chain.
    if (block == front) return true;
    if (block >= blocks.Count()) {
        write("sdm_cFlippingPixelsDx::setFront() : nBlock is invalid (%d)...Only %d surfaces in flipping chain.\n",
              static_cast<int>(block), static_cast<int>(blocks.Count()));
        return false;
    }
    if (!blocks.Get(0)) {
        write("sdm_cFlippingPixelsDx::setFront() : No pixels in flipping chain\n");
        return false;
    }
    if (flipTo(block) != SDM_OK) {
        write("ERROR : sdm_cFlippingPixelsDx::setFront() : Can't flip to %d\n", static_cast<int>(block));
        return false;
    }
    // Set only after the copy succeeded, so a failed call leaves the index as it was.
    front = block;
    return true;
}
