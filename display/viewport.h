#pragma once

class sdm_cDisplay;
class sdm_cPixels;

// A rectangle of the screen with its own pixel buffer, presented by its display.
class sdm_cViewport
{
public:
    virtual ~sdm_cViewport() = default;
    virtual sdm_cDisplay* getDisplay() const = 0;
    virtual sdm_cPixels* getPixels() = 0;
    // bitsPerPixel -1: the display's depth.
    virtual bool setGeometry(int x, int y, unsigned width, unsigned height, int bitsPerPixel) = 0;
    virtual bool setX(int x) = 0;
    virtual bool setY(int y) = 0;
    virtual int getX() const = 0;
    virtual int getY() const = 0;
    virtual unsigned getWidth() const = 0;
    virtual unsigned getHeight() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;

protected:
    sdm_cViewport() = default;
};
