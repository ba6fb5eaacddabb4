#pragma once

class sdm_cPixels;

// The display's screen surfaces: block 0 is the primary surface, the others are back buffers
// brought to the front in turn.
class sdm_cFlippingPixels
{
public:
    virtual ~sdm_cFlippingPixels() = default;
    virtual bool flip() = 0;
    virtual unsigned getFront() const = 0;
    virtual bool setFront(unsigned block) = 0;
    virtual sdm_cPixels* getPixels(unsigned block) const = 0;
    virtual sdm_cPixels* getFrontPixels() const = 0;
    virtual sdm_cPixels* getBackPixels() const = 0;
    virtual bool setGeometry(unsigned nbBlocks, unsigned width, unsigned height, unsigned bitsPerPixel) = 0;
    virtual unsigned getNbBlocks() const = 0;

protected:
    sdm_cFlippingPixels() = default;
};
