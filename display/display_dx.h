#pragma once
#include "display/display.h"
#include "display/flipping_pixels_dx.h"
#include "display/log.h"
#include "display/pixel_format.h"
#include "display/surface.h"
#include "display/viewport_dx.h"
#include "foundation/owned_ptr_array.h"

#include <memory>

class sdm_cHostWindow;

// The display of a host window: the process-wide device, the flipping chain whose block 0 is the
// front image of the window's client area, and the viewports presented on it. The editor has one,
// built with (2 blocks, no log file, no 3D) and attached to its canvas host window.
class sdm_cDisplayDx : public sdm_cDisplay, public sdm_cLog
{
public:
    sdm_cDisplayDx(unsigned nbBlocks = 2, const char* logFile = nullptr, bool use3D = false);
    ~sdm_cDisplayDx() override;

    bool initDevice() override;
    bool releaseDevice() override;
    bool setResolution(int width, int height, unsigned bitsPerPixel) override;
    int getWidth() const override { return screenRect.right - screenRect.left; }
    int getHeight() const override { return screenRect.bottom - screenRect.top; }
    unsigned getBitsPerPixel() const override { return pixelFormat.bitCount; }
    unsigned getRedBits() const override { return sdm_CountBits(pixelFormat.redMask); }
    unsigned getGreenBits() const override { return sdm_CountBits(pixelFormat.greenMask); }
    unsigned getBlueBits() const override { return sdm_CountBits(pixelFormat.blueMask); }
    unsigned getNbBlocks() const override { return nbBlocks; }
    sdm_cFlippingPixels* getFlippingPixels() const override { return chain.get(); }
    bool show(bool flip, bool copyViewports) override;
    // show(false, true) for part of the screen only (screen coordinates): the visible viewports are
    // copied into the front image within part, and the window paints that part. When the window's
    // client area moved or changed size, the whole front is made again and presented.
    bool showPart(const sdm_sRect& part);
    bool removeViewport(sdm_cViewport* viewport) override;
    bool setViewportOrder(sdm_cViewport* viewport, int position) override;
    unsigned getNbViewports() const override { return viewports.Count(); }
    sdm_cViewport* getViewport(unsigned index) const override { return viewports.Get(index); }
    sdm_cViewport* addViewport(int x, int y, unsigned width, unsigned height, unsigned bitsPerPixel) override;

    bool attach(sdm_cHostWindow* window);
    sdm_cViewportDx* MFC_AddViewport(int left, int top, int right, int bottom, bool use3D, bool systemMemory);
    bool createDirectDrawSurfaces();
    // Writes "ErrorCode = " and the name of a known result code, or its hexadecimal value.
    void logErrorCode(unsigned long code);

    sdm_cHostWindow* getWindow() const { return m_hWnd; }
    bool isFullScreen() const { return fullScreen; }
    sdm_sRect getScreenRect() const { return screenRect; }

private:
    sdm_cViewportDx* newViewport(const char* caller, int x, int y, unsigned width, unsigned height, int bitsPerPixel,
                                 bool use3D, bool systemMemory);
    bool copyViewports(sdm_cPixels& destination, const sdm_sRect& clip);
    void paintFront(const sdm_sRect* part = nullptr);

    sdm_cHostWindow* m_hWnd = nullptr;
    bool fullScreen = false;
    bool use3D;
    bool surfacesOnInit = true;
    unsigned nbBlocks;
    std::unique_ptr<sdm_cFlippingPixelsDx> chain;
    sdm_sPixelFormat pixelFormat;
    sdm_sRect screenRect;
    COwnedPtrArray<sdm_cViewportDx> viewports;
};
