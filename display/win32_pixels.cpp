/*
 * Loads a picture file into a surface-backed buffer and converts it to the buffer's own pixel
 * format. Beside the surface it keeps an image of the same size and format with a painter open on
 * it. loadPicture reads the file, keeps its record, sets the geometry for the display's depth and
 * converts between drawBegin and drawEnd. setGeometry replaces the image and painter whenever it
 * has the base class set the surface up again.
 */
#include "display/win32_pixels.h"

#include "display/display.h"
#include "display/drawing_context.h"
#include "display/picture_loader.h"
#include "display/test_seams.h"

#include <algorithm>
#include <cstring>

sdm_cWin32Pixels::sdm_cWin32Pixels(bool use3D, const char* logFile, bool systemMemory)
    : sdm_cPixelsDx(use3D, logFile, systemMemory)
{
}

sdm_cWin32Pixels::~sdm_cWin32Pixels()
{
    releaseGdiObjects();
    picture.freeAndReset();
}

// The painter is ended and destroyed before the image, since a QPainter must not outlive the image
// it is active on. Every pointer is null afterwards, so a second call does nothing.
void sdm_cWin32Pixels::releaseGdiObjects()
{
    if (surfaceDC && m_pddSurface) m_pddSurface->ReleaseDC(surfaceDC);
    surfaceDC = nullptr;
    if (m_hCompatibleDC && m_hCompatibleDC->isActive()) m_hCompatibleDC->end();
    m_hCompatibleDC.reset();
    m_hCompatibleBitmap.reset();
}

// On failure the image and painter are dropped but the base class's geometry is not rolled back,
// so the surface may already have the new size.
bool sdm_cWin32Pixels::setGeometry(unsigned width, unsigned height, unsigned bitsPerPixel)
{
    // A buffer whose drawing objects could not be made lacks them: the same geometry makes them.
    if (hasGeometry(width, height, bitsPerPixel) && m_hCompatibleDC) return true;
    releaseGdiObjects();
    bool ok = sdm_cPixelsDx::setGeometry(width, height, bitsPerPixel);
    if (ok) {
        if (m_pddSurface->GetDC(&surfaceDC) != SDM_OK || !surfaceDC) {
            surfaceDC = nullptr;
            write("sdm_cWin32Pixels::setGeometry() : Can't getDC()\n");
            ok = false;
        } else {
            // The surface's context is borrowed only to learn which image format matches its
            // pixels.
            const QImage::Format format = surfaceDC->Image().format();
            if (sdm_cTestSeams::Hit(sdm_eSeam::CreateCompatibleDC)) {
                write("sdm_cWin32Pixels::setGeometry() : Can't create m_hCompatibleDC\n");
                ok = false;
            } else {
                m_hCompatibleDC = std::make_unique<QPainter>();
            }
            if (!sdm_cTestSeams::Hit(sdm_eSeam::CreateCompatibleBitmap))
                m_hCompatibleBitmap = std::make_unique<QImage>(static_cast<int>(width), static_cast<int>(height), format);
            // QImage reports a failed allocation as a null image, so both the pointer and the
            // image are tested.
            if (!m_hCompatibleBitmap || m_hCompatibleBitmap->isNull()) {
                write("sdm_cWin32Pixels::setGeometry() : Can't create m_hCompatibleBitmap\n");
                ok = false;
            }
            if (m_hCompatibleDC && m_hCompatibleBitmap && !m_hCompatibleBitmap->isNull())
                m_hCompatibleDC->begin(m_hCompatibleBitmap.get());
            // Reached after the failures above too, because the surface refuses transfers while
            // its context is out.
            m_pddSurface->ReleaseDC(surfaceDC);
            surfaceDC = nullptr;
        }
    }
    if (ok) return true;
    write("sdm_cWin32Pixels::setGeometry() : bBool = false\n");
    releaseGdiObjects();
    return false;
}

bool sdm_cWin32Pixels::loadPicture(const char* path, bool fitToPicture, bool sortPalette, bool mergePalette,
                                   const std::uint32_t* key)
{
    m_loadError.clear();
    if (!path) return false;
    sdm_cPictureLoader loader;
    if (!loader.load(path, sortPalette, mergePalette, key)) {
        m_loadError = loader.getErrorText() ? loader.getErrorText() : "";
        write("sdm_cWin32Pixels::loadPicture() : %s\n", loader.getErrorText());
        return false;
    }
    // The old picture is let go only once the new file has loaded, so an unreadable file leaves
    // the previous one in place.
    picture.freeAndReset();
    picture = loader.getPicture();

    const sdm_cDisplay* display = sdm_cDisplay::getCurrent();
    const unsigned depth = display ? display->getBitsPerPixel() : 16;
    // These are the two pixel sizes convertPicture can store; 16 is assumed when there is no
    // current display.
    if (depth != 16 && depth != 32) {
        write("sdm_cWin32Pixels::loadPicture() : Supports only 16 bit and 32 bit display");
        return false;
    }
    if (fitToPicture)
        setGeometry(static_cast<unsigned>(picture.width), static_cast<unsigned>(picture.height), depth);
    else
        setGeometry(getWidth(), getHeight(), depth);
    void* pixels = drawBegin();
    if (!pixels) {
        write("sdm_cWin32Pixels::loadPicture() : Can't access to pixels (drawBegin() returned false)\n");
        return false;
    }
    // Conversion writes only where picture and buffer overlap. A 100 by 50 picture in a 128 by 64
    // buffer leaves 28 columns and 14 rows, which stay zero.
    std::memset(pixels, 0, static_cast<std::size_t>(getPitch()) * getHeight());
    convertPicture(pixels);
    return drawEnd();
}

void sdm_cWin32Pixels::convertPicture(void* pixels)
{
    // The smaller of both sizes bounds the loops, so neither the picture nor the buffer is passed.
    const unsigned rows = std::min<unsigned>(getHeight(), static_cast<unsigned>(picture.height));
    const unsigned cols = std::min<unsigned>(getWidth(), static_cast<unsigned>(picture.width));
    // Counted in pixels because store indexes typed elements: with a stride of 128, row 2, column
    // 5 is element 261.
    const std::size_t stride = getPitchInPixels();
    const bool wide = getBitsPerPixel() == 32;
    auto store = [&](unsigned i, unsigned j, unsigned v) {
        if (wide)
            static_cast<std::uint32_t*>(pixels)[j + i * stride] = v;
        else
            static_cast<std::uint16_t*>(pixels)[j + i * stride] = static_cast<std::uint16_t>(v);
    };
    if (picture.bitsPerPixel == 8) {
        // Converts each colour once instead of once per pixel. Red is in the low byte: entry
        // 0x00112233 gives red 0x33, green 0x22 and blue 0x11. Indices from paletteCount up find
        // 0.
        unsigned lut[256] = {};
        for (unsigned k = 0; k < picture.paletteCount; ++k) {
            const std::uint32_t e = picture.palette[k];
            lut[k] = makePixel(e & 0xFF, (e >> 8) & 0xFF, (e >> 16) & 0xFF);
        }
        for (unsigned i = 0; i < rows; ++i) {
            const std::uint8_t* row = picture.pixels + static_cast<std::size_t>(i) * picture.pitch;
            for (unsigned j = 0; j < cols; ++j) store(i, j, lut[row[j]]);
        }
        std::uint8_t* out = paletteBytes;
        // Three bytes per entry, so entry 2 fills bytes 6 to 8. Bytes past the last entry are left
        // as they were, and a 32-bit picture does not touch the table.
        for (unsigned k = 0; k < picture.paletteCount; ++k) {
            out[3 * k] = picture.palette[k] & 0xFF;
            out[3 * k + 1] = (picture.palette[k] >> 8) & 0xFF;
            out[3 * k + 2] = (picture.palette[k] >> 16) & 0xFF;
        }
    } else if (picture.bitsPerPixel == 32) {
        for (unsigned i = 0; i < rows; ++i) {
            const std::uint8_t* row = picture.pixels + static_cast<std::size_t>(i) * picture.pitch;
            for (unsigned j = 0; j < cols; ++j) {
                const std::uint8_t* s = row + 4 * j; // blue, green, red, unused
                store(i, j, makePixel(s[2], s[1], s[0]));
            }
        }
    }
}
