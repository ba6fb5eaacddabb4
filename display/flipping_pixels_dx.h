#pragma once
#include "display/flipping_pixels.h"
#include "display/log.h"
#include "display/pixels_dx.h"
#include "foundation/owned_ptr_array.h"

#include <cstdint>
#include <memory>

// A flipping chain of memory blocks. Windowed, a flip copies the next back block onto the front
// image at the window's position; full screen, the primary block takes the next back block's
// pixels. The front index arithmetic is the same in both: blocks 1 .. count - 1 come to the front
// in turn.
class sdm_cFlippingPixelsDx : public sdm_cFlippingPixels, public sdm_cLog
{
public:
    // frontCaps: the 4 capability words of block 0, copied; or null.
    sdm_cFlippingPixelsDx(const std::uint32_t* frontCaps, const char* logFile);
    ~sdm_cFlippingPixelsDx() override;

    bool flip() override;
    unsigned getFront() const override { return front; }
    bool setFront(unsigned block) override;
    sdm_cPixels* getPixels(unsigned block) const override { return blocks.Get(block); }
    sdm_cPixels* getFrontPixels() const override { return blocks.Get(0); }
    sdm_cPixels* getBackPixels() const override;
    bool setGeometry(unsigned nbBlocks, unsigned width, unsigned height, unsigned bitsPerPixel) override;
    unsigned getNbBlocks() const override { return blocks.Count(); }

    bool createDirectDrawSurfaces(unsigned nbBlocks, unsigned width, unsigned height, unsigned bitsPerPixel);

    void setUse3D(bool use) { use3D = use; }
    // One-shot flags for the next creation: block 0 takes the screen's size (primary) and the
    // screen's pixel format, and the chain serves a windowed display.
    void setNextCreation(bool primary, bool screenFormat, bool windowedDisplay)
    {
        primaryNext = primary;
        screenFormatNext = screenFormat;
        windowedNext = windowedDisplay;
    }
    bool isWindowed() const { return windowed; }
    sdm_cPixelsDx* getBlock(unsigned block) const { return blocks.Get(block); }

private:
    bool createFrontBlock(sdm_cPixelsDx& block0, unsigned nbBlocks, unsigned width, unsigned height,
                          unsigned bitsPerPixel);
    bool createBackBlocks(unsigned nbBlocks, unsigned width, unsigned height);
    // Shows block index on the primary block (full screen).
    sdm_Result flipTo(unsigned index);

    bool primaryNext = false;
    bool screenFormatNext = false;
    bool windowedNext = false;
    bool use3D = false;
    std::int32_t windowed = 0;
    std::unique_ptr<std::uint32_t[]> m_pFrontSurfCaps;
    unsigned front = 0;
    COwnedPtrArray<sdm_cPixelsDx> blocks;
};
