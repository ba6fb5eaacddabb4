#pragma once

class sdm_cViewport;
class sdm_cFlippingPixels;

// A display: the connection to the screen, the primary surface and the viewports presented on it.
// The first display constructed becomes the current display, which pixel buffers consult for the
// screen's depth; it stops being current when it is destroyed.
class sdm_cDisplay
{
public:
    virtual ~sdm_cDisplay();
    virtual bool initDevice() = 0;
    virtual bool releaseDevice() = 0;
    virtual bool setResolution(int width, int height, unsigned bitsPerPixel) = 0;
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
    virtual unsigned getBitsPerPixel() const = 0;
    virtual unsigned getRedBits() const = 0;
    virtual unsigned getGreenBits() const = 0;
    virtual unsigned getBlueBits() const = 0;
    virtual unsigned getNbBlocks() const = 0;
    virtual sdm_cFlippingPixels* getFlippingPixels() const = 0;
    virtual bool show(bool flip, bool copyViewports) = 0;
    virtual bool removeViewport(sdm_cViewport* viewport) = 0;
    virtual bool setViewportOrder(sdm_cViewport* viewport, int position) = 0;
    virtual unsigned getNbViewports() const = 0;
    virtual sdm_cViewport* getViewport(unsigned index) const = 0;
    virtual sdm_cViewport* addViewport(int x, int y, unsigned width, unsigned height, unsigned bitsPerPixel) = 0;

    // The current display, or null.
    static sdm_cDisplay* getCurrent();

protected:
    sdm_cDisplay();
    sdm_cDisplay(const sdm_cDisplay&) = delete;
    sdm_cDisplay& operator=(const sdm_cDisplay&) = delete;
};

// Writes the current display's line naming a result code, when there is a current display.
void sdm_LogErrorCodeOnCurrentDisplay(unsigned long code);
