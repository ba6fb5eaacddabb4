#pragma once
#include "display/log.h"
#include "display/pixels_dx.h"
#include "display/viewport.h"

class sdm_cDisplayDx;

// A viewport whose pixels are an embedded sdm_cPixelsDx. The display copies it onto the screen at
// (left, top) while it is visible: from construction to the end of its first present(), and
// afterwards only during each present().
class sdm_cViewportDx : public sdm_cViewport, public sdm_cLog
{
public:
    sdm_cViewportDx(sdm_cDisplayDx* display, bool use3D, const char* logFile, bool systemMemory);
    ~sdm_cViewportDx() override = default;

    sdm_cDisplay* getDisplay() const override;
    sdm_cPixels* getPixels() override { return &m_pixels; }
    bool setGeometry(int x, int y, unsigned width, unsigned height, int bitsPerPixel) override;
    bool setX(int x) override;
    bool setY(int y) override;
    int getX() const override { return left; }
    int getY() const override { return top; }
    unsigned getWidth() const override { return m_pixels.getWidth(); }
    unsigned getHeight() const override { return m_pixels.getHeight(); }
    void setVisible(bool visible) override { this->visible = visible; }
    bool isVisible() const override { return visible; }

    // Resizes when the size differs, otherwise only moves.
    bool setScreenRect(int left, int top, int right, int bottom);
    // Shows this viewport's pixels on the current display (without flipping).
    bool present();
    // present() for part of this viewport only (its own pixels, right and bottom exclusive): the
    // rest of the screen keeps what it shows.
    bool present(const sdm_sRect& part);

    sdm_cPixelsDx& pixels() { return m_pixels; }

private:
    sdm_cDisplayDx* display;
    bool visible = false;
    int left = 0, top = 0; // the size is the pixels' own
    sdm_cPixelsDx m_pixels;
};
