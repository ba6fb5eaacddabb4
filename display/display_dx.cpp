/*
 * Connects a host window to the device, builds the flipping chain and presents the viewports
 * through it. attach or initDevice must come before show; they create the device, set its
 * cooperative level and, unless surfacesOnInit is off, build the chain. show and showPart then
 * clip each visible viewport to the screen rectangle, copy it into a chain image and have the
 * window paint block 0. screenRect records where the chain was built, and a windowed show compares
 * it with the client area to notice that the window moved or changed size.
 */
#include "display/display_dx.h"

#include "display/device.h"
#include "display/drawing_context.h"
#include "display/error_codes.h"
#include "display/host_window.h"
#include "display/test_seams.h"

#include <algorithm>
#include <new>

sdm_cDisplayDx::sdm_cDisplayDx(unsigned nbBlocks, const char* logFile, bool use3D)
    : sdm_cLog(logFile), use3D(use3D), nbBlocks(nbBlocks)
{
    pixelFormat.size = 0;
}

sdm_cDisplayDx::~sdm_cDisplayDx()
{
    releaseDevice();
    viewports.RemoveAll();
}

// The old device, chain and viewport list are dropped, so viewports must be added again
// afterwards. A null window makes initDevice take the foreground one.
bool sdm_cDisplayDx::attach(sdm_cHostWindow* window)
{
    m_hWnd = window;
    releaseDevice();
    return initDevice();
}

bool sdm_cDisplayDx::initDevice()
{
    // Progress lines are written just when there is a log file; the error lines below go to write
    // in either case.
    const bool verbose = getLogFile() != nullptr;
    if (verbose) write("sdm_cDisplayDx::initDevice() : [INIT DIRECTDRAW]\n");
    if (!m_hWnd) m_hWnd = sdm_cHostWindow::Foreground();
    if (!m_hWnd) {
        write("sdm_cDisplayDx::initDevice() : m_hwnd is NULL Ptr\n");
        return false;
    }
    if (verbose) write("\tsdm_cDisplayDx::initDevice() : Creation d'un objet DirectDraw...");
    // Create also succeeds when a device already exists, so a repeated call goes on with the same
    // object.
    if (sdm_Result hr = sdm_cDevice::Create(); hr != SDM_OK) {
        write("ERROR : DirectDrawCreate failed.\n");
        logErrorCode(hr);
        return false;
    }
    if (verbose) write("OK.\n");
    if (verbose) write("\tsdm_cDisplayDx::initDevice() : SetCooperativeLevel...");
    if (sdm_Result hr = sdm_cDevice::Instance()->SetCooperativeLevel(m_hWnd, fullScreen); hr != SDM_OK) {
        write("ERROR : Can't set cooperative level with wanted flags.\n");
        logErrorCode(hr);
        return false;
    }
    if (verbose) write("OK.\n");
    // setResolution turns surfacesOnInit off, because its surfaces can be made only after the new
    // mode is set.
    if (surfacesOnInit && !createDirectDrawSurfaces()) {
        write("sdm_cDisplayDx::initDevice() : createDirectDrawSurfaces() returned false\n");
        return false;
    }
    return true;
}

bool sdm_cDisplayDx::releaseDevice()
{
    // Viewports go first, then the chain, then the device: the reverse of the order in which they
    // were built.
    viewports.RemoveAll();
    chain.reset();
    sdm_cDevice::Release();
    return true;
}

bool sdm_cDisplayDx::createDirectDrawSurfaces()
{
    if (!m_hWnd) {
        write("sdm_cDisplayDx::createDirectDrawSurfaces() : m_hWnd is NULL Ptr\n");
        return false;
    }
    // The old chain goes before the new one is made. A return before the allocation below
    // therefore leaves no chain, and getFlippingPixels gives null.
    chain.reset();
    sdm_cDevice* device = sdm_cDevice::Instance();
    // Without a device pixelFormat keeps its earlier value. It has to be settled here, since
    // getBitsPerPixel reads it for setGeometry below.
    if (device) {
        sdm_sPixelFormat mode;
        device->GetDisplayMode(&mode);
        if (mode.bitCount <= 8) {
            write("Don't support %d bits display. Change settings to 16, 24 or 32 bits.\n", static_cast<int>(mode.bitCount));
            return false;
        }
        pixelFormat = mode;
    }
    std::uint32_t caps[4] = {SDM_DDSCAPS_PRIMARYSURFACE, 0, 0, 0};
    if (fullScreen) {
        int w = 0, h = 0;
        if (device) device->GetScreenSize(&w, &h);
        screenRect = sdm_sRect{0, 0, w, h};
        caps[0] |= SDM_DDSCAPS_FLIP | SDM_DDSCAPS_COMPLEX;
    } else {
        // show and showPart compare the client area with this rectangle to decide whether the
        // chain still fits the window.
        screenRect = m_hWnd->ClientRectOnScreen();
    }
    if (!sdm_cTestSeams::Hit(sdm_eSeam::AllocateObject))
        chain.reset(new (std::nothrow) sdm_cFlippingPixelsDx(caps, getLogFile()));
    if (!chain) {
        write("ERROR : sdm_cDisplayDx::createDirectDrawSurfaces() : Not enough memory to allocate flipping chain in "
              "fullscreen mode\n");
        return false;
    }
    chain->setUse3D(use3D);
    chain->setNextCreation(true, true, !fullScreen);
    // A client area without width or height still gets a chain of 1 pixel a side, while screenRect
    // keeps the true, empty size.
    const int w = std::max(1, screenRect.right - screenRect.left);
    const int h = std::max(1, screenRect.bottom - screenRect.top);
    const bool ok = chain->setGeometry(nbBlocks, static_cast<unsigned>(w), static_cast<unsigned>(h), getBitsPerPixel());
    // Windowed, the front image covers only the client area: that is the clipping to the window.
    if (!ok) {
        write("ERROR : sdm_cDisplayDx::createDirectDrawSurfaces() : Can't setGeometry on flippingPixels\n");
        return false;
    }
    return true;
}

bool sdm_cDisplayDx::show(bool flip, bool copy)
{
    if (!m_hWnd) {
        write("ERROR : sdm_cDisplayDx::show() : m_hWnd is NULL Ptr\n");
        return false;
    }
    sdm_sRect clip = screenRect;
    if (!fullScreen) {
        clip = m_hWnd->ClientRectOnScreen();
        // A move alone counts as well as a new size, because the front image is made for one
        // position on the screen.
        if (clip.left != screenRect.left || clip.top != screenRect.top || clip.right != screenRect.right ||
            clip.bottom != screenRect.bottom) {
            if (!createDirectDrawSurfaces()) {
                write("ERROR : sdm_cDisplayDx::show() : Can't resize window.\n");
                return false;
            }
        }
    }
    if (copy) {
        sdm_cPixels* destination = nullptr;
        // In full screen the viewports go to the back image, so they appear with a flip. A
        // windowed call without flip writes straight into the front image, which is then painted
        // below.
        if (chain) destination = (fullScreen || flip) ? chain->getBackPixels() : chain->getFrontPixels();
        if (!destination) {
            write("ERROR : sdm_cDisplayDx::show() : Can't get pDstPixels.\n");
            return false;
        }
        const bool copied = copyViewports(*destination, clip);
        // Painted before the result is tested, so the viewports that were copied show even when
        // another one failed.
        if (destination == chain->getFrontPixels()) paintFront();
        if (!copied) {
            write("sdm_cDisplayDx::show() : An error has occured while copying viewports on display.\n");
            return false;
        }
    }
    if (!flip) return true;
    if (!chain) return false;
    const bool flipped = chain->flip();
    // The window is painted after the flip and just when it succeeded, since paintFront reads
    // block 0.
    if (flipped) paintFront();
    return flipped;
}

// Full screen, a missing window or chain, and a moved or resized client area all fall back on
// show, which deals with those cases and reports the errors.
bool sdm_cDisplayDx::showPart(const sdm_sRect& part)
{
    if (fullScreen || !m_hWnd || !chain) return show(false, true);
    const sdm_sRect client = m_hWnd->ClientRectOnScreen();
    if (client.left != screenRect.left || client.top != screenRect.top || client.right != screenRect.right ||
        client.bottom != screenRect.bottom)
        return show(false, true);
    const sdm_sRect clip{std::max(client.left, part.left), std::max(client.top, part.top),
                         std::min(client.right, part.right), std::min(client.bottom, part.bottom)};
    // A part wholly outside the client area counts as success, with nothing copied or painted.
    if (clip.right <= clip.left || clip.bottom <= clip.top) return true;
    sdm_cPixels* destination = chain->getFrontPixels();
    if (!destination) {
        write("ERROR : sdm_cDisplayDx::show() : Can't get pDstPixels.\n");
        return false;
    }
    const bool copied = copyViewports(*destination, clip);
    // From screen to front image coordinates: with the client area at (100, 50), a clip of
    // 120..200 by 60..90 becomes 20..100 by 10..40.
    const sdm_sRect inFront{clip.left - client.left, clip.top - client.top, clip.right - client.left,
                            clip.bottom - client.top};
    paintFront(&inFront);
    if (!copied) write("sdm_cDisplayDx::show() : An error has occured while copying viewports on display.\n");
    return copied;
}

// Copies in list order, so where viewports overlap the later one is written last; setViewportOrder
// changes that order. A failed copy makes the result false but does not stop the rest.
bool sdm_cDisplayDx::copyViewports(sdm_cPixels& destination, const sdm_sRect& clip)
{
    bool ok = true;
    for (unsigned i = 0; i < viewports.Count(); ++i) {
        sdm_cViewportDx* v = viewports.Get(i);
        if (!v || !v->isVisible()) continue;
        // 64-bit values, because x + w adds an int to an unsigned size and could overflow in 32
        // bits.
        long long x = v->getX(), y = v->getY(), w = v->getWidth(), h = v->getHeight();
        long long srcX = 0, srcY = 0;
        if (x < clip.right && y < clip.bottom && x + w > clip.left && y + h > clip.top) {
            // Cutting the left or top edge moves the source start by the same amount. With x = 10,
            // w = 100 and a clip of 30..80, srcX becomes 20, x 30 and w 80; the right edge at 110
            // then passes 80, so w ends as 50.
            if (x < clip.left) {
                srcX = clip.left - x;
                w -= srcX;
                x = clip.left;
            }
            if (y < clip.top) {
                srcY = clip.top - y;
                h -= srcY;
                y = clip.top;
            }
            if (x + w > clip.right) w = clip.right - x;
            if (y + h > clip.bottom) h = clip.bottom - y;
        }
        const float fw = static_cast<float>(w), fh = static_cast<float>(h);
        // Source and destination have the same size, so the viewport is copied without scaling.
        if (!destination.copy(&v->pixels(), static_cast<float>(x), static_cast<float>(y), fw, fh,
                              static_cast<float>(srcX), static_cast<float>(srcY), fw, fh))
            ok = false;
    }
    return ok;
}

void sdm_cDisplayDx::paintFront(const sdm_sRect* part)
{
    if (!m_hWnd || !chain || !chain->getBlock(0) || !chain->getBlock(0)->m_pddSurface) return;
    // The QImage uses the surface's own pixels without copying them, so it must not outlive the
    // surface.
    const QImage front = sdm_cDrawingContext::Wrap(*chain->getBlock(0)->m_pddSurface);
    if (part)
        m_hWnd->PaintFrontPart(front, *part);
    else
        m_hWnd->PaintFront(front);
}

// Shared by addViewport and MFC_AddViewport; caller is just the method name put into the log
// lines. Until Insert succeeds the view belongs to this method, which deletes it on each failure;
// after that the list holds it and the returned pointer is for use, not for deletion.
sdm_cViewportDx* sdm_cDisplayDx::newViewport(const char* caller, int x, int y, unsigned width, unsigned height,
                                             int bitsPerPixel, bool use3DView, bool systemMemory)
{
    sdm_cViewportDx* view = sdm_cTestSeams::Hit(sdm_eSeam::AllocateObject)
                                ? nullptr
                                : new (std::nothrow) sdm_cViewportDx(this, use3DView, getLogFile(), systemMemory);
    if (!view) {
        write("sdm_cDisplayDx::%s() : Not enough mem to add viewport\n", caller);
        return nullptr;
    }
    view->setLogFile(getLogFile());
    if (!view->setGeometry(x, y, width, height, bitsPerPixel)) {
        write("sdm_cDisplayDx::%s() : pView->setGeometry() returned false\n", caller);
        delete view;
        return nullptr;
    }
    // The seam is tested first, so a pretended failure skips Insert and the view can be deleted
    // without being left in the list.
    if (sdm_cTestSeams::Hit(sdm_eSeam::GrowList) || !viewports.Insert(view, 1)) {
        write("sdm_cDisplayDx::%s() : Can't add viewport into list\n", caller);
        delete view;
        return nullptr;
    }
    return view;
}

sdm_cViewport* sdm_cDisplayDx::addViewport(int x, int y, unsigned width, unsigned height, unsigned bitsPerPixel)
{
    return newViewport("addViewport", x, y, width, height, static_cast<int>(bitsPerPixel), true, false);
}

// Takes edges, not sizes: left 10 and right 110 give a width of 100. right and bottom must not be
// smaller than left and top, or the unsigned difference wraps to a huge value. The depth is passed
// as -1, as setResolution does.
sdm_cViewportDx* sdm_cDisplayDx::MFC_AddViewport(int left, int top, int right, int bottom, bool use3DView,
                                                 bool systemMemory)
{
    return newViewport("MFC_AddViewport", left, top, static_cast<unsigned>(right - left),
                       static_cast<unsigned>(bottom - top), -1, use3DView, systemMemory);
}

bool sdm_cDisplayDx::removeViewport(sdm_cViewport* viewport)
{
    // The cast is unchecked, but the pointer is just looked up in the list; one that is not there,
    // null included in the lookup, ends in kEnd.
    const std::uint32_t index = viewports.IndexOf(static_cast<sdm_cViewportDx*>(viewport));
    if (index == COwnedPtrArray<sdm_cViewportDx>::kEnd) {
        write("sdm_cDisplayDx::removeViewport() : viewports doesn't exist in list\n");
        return false;
    }
    return viewports.RemoveAt(index);
}

bool sdm_cDisplayDx::setViewportOrder(sdm_cViewport* viewport, int position)
{
    const std::uint32_t index = viewports.IndexOf(static_cast<sdm_cViewportDx*>(viewport));
    if (index == COwnedPtrArray<sdm_cViewportDx>::kEnd) return false;
    // A negative position is passed to Move as kEnd; others are list indexes.
    const std::uint32_t to = position < 0 ? COwnedPtrArray<sdm_cViewportDx>::kEnd : static_cast<std::uint32_t>(position);
    return viewports.Move(index, to);
}

bool sdm_cDisplayDx::setResolution(int width, int height, unsigned bitsPerPixel)
{
    const bool verbose = getLogFile() != nullptr;
    if (verbose) write("sdm_cDisplayDx::setResolution() : [CHANGING RESOLUTION]\n");
    if (!m_hWnd) {
        write("sdm_cDisplayDx::setResolution() : m_hWnd is NULL Ptr\n");
        return false;
    }
    // Read now, because createDirectDrawSurfaces overwrites screenRect with the new size before
    // the scale factors are worked out.
    const int oldWidth = getWidth(), oldHeight = getHeight();
    if (!fullScreen) {
        m_hWnd->ShowMinimizedNoActivate();
        if (!releaseDevice()) {
            write("sdm_cDisplayDx::setResolution() : releaseDevice() returned false\n");
            return false;
        }
        // Must be set before initDevice, which passes it to SetCooperativeLevel; the device
        // refuses SetDisplayMode unless it is full screen.
        fullScreen = true;
        surfacesOnInit = false;
        if (!initDevice()) {
            // Restored on failure too, so that a later initDevice or attach builds its surfaces
            // again.
            surfacesOnInit = true;
            write("sdm_cDisplayDx::setResolution() : Can't reinit DirectX to set fullscreen mode.\n");
            return false;
        }
        surfacesOnInit = true;
    }
    if (verbose) write("sdm_cDisplayDx::setResolution() : [CHANGING WINDOW SIZE]");
    if (!m_hWnd->Move(0, 0, width, height, true)) {
        if (verbose) write("...Failed.\n");
        write("Can't change window size to %dx%d.\n", width, height);
        return false;
    }
    if (verbose) write("...Ok.\n");
    if (verbose) write("sdm_cDisplayDx::setResolution() : [SETTING NEW RESOLUTION]\n");
    sdm_cDevice* device = sdm_cDevice::Instance();
    // Tested for null as well as for a refused mode; by this point the window has already been
    // moved and resized.
    if (!device || device->SetDisplayMode(static_cast<unsigned>(width), static_cast<unsigned>(height), bitsPerPixel) != SDM_OK) {
        if (verbose) write("...Failed.\n");
        write("Can't change display mode to %dx%dx%d bits.\n", width, height, static_cast<int>(bitsPerPixel));
        return false;
    }
    write("\tSet to : %dx%dx%d bits.\n", width, height, static_cast<int>(bitsPerPixel));
    // Follows SetDisplayMode because that call loses every surface, and because the full-screen
    // size is read from the mode just set.
    if (!createDirectDrawSurfaces()) {
        write("sdm_cDisplayDx::setResolution() : createDirectDrawSurfaces() returned false\n");
        return false;
    }
    // Position and size of each viewport in the list are scaled by new over old: going from 640 to
    // 1280 wide, sx is 2 and a width of 300 becomes 600.
    const float sx = static_cast<float>(width) / static_cast<float>(oldWidth);
    const float sy = static_cast<float>(height) / static_cast<float>(oldHeight);
    for (unsigned i = 0; i < viewports.Count(); ++i) {
        sdm_cViewportDx* v = viewports.Get(i);
        const int w = sdm_Truncate(sx * static_cast<float>(v->getWidth()));
        const int h = sdm_Truncate(sy * static_cast<float>(v->getHeight()));
        if (!v->setGeometry(sdm_Truncate(sx * static_cast<float>(v->getX())), sdm_Truncate(sy * static_cast<float>(v->getY())),
                            static_cast<unsigned>(w), static_cast<unsigned>(h), -1)) {
            write("sdm_cDisplayDx::setResolution() : pView->setGeometry() returned false on viewport %d/%d\n",
                  static_cast<int>(i), static_cast<int>(viewports.Count()));
            // Stops at the first failure; viewports earlier in the list keep their new geometry.
            return false;
        }
    }
    return true;
}

void sdm_cDisplayDx::logErrorCode(unsigned long code)
{
    // Converted once, so the name lookup and the hexadecimal output work on the same value.
    const sdm_Result value = static_cast<sdm_Result>(code);
    if (const char* name = sdm_ErrorCodeName(value))
        write("ErrorCode = %s\n", name);
    else
        write("ErrorCode = 0x%X\n", value);
}
