#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

class sdm_cPixelsDx;
class sdm_cSurface;

// A tile picture's 8x8 blocks as a zoomed-out drawing shows them: for each whole block of the
// picture, the side x side pixels the display library's scaled copy picks from it (its nearest-pixel
// rule, mirrored across and down as asked, a pixel of the picture's colour key made 0), one block
// after another, row after row. A block is then copied as side contiguous rows instead of side x side
// pixels picked from eight rows of the picture: zooming out, the map pictures copy millions of blocks
// of a few pixels each.
class CTileBlockAtlas
{
public:
    // The blocks of source (16 or 32 bits a pixel) at side 2 or 4; null when source cannot be read
    // or memory runs out.
    static std::unique_ptr<CTileBlockAtlas> Make(const sdm_cPixelsDx& source, int32_t side, bool mirrorX, bool mirrorY);

    // Whether it was made from source as source is now: the same memory, size, format and key.
    bool Matches(const sdm_cPixelsDx& source) const;

    // The block whose top-left pixel in the picture is (x, y): null unless x and y are multiples of 8
    // and the block lies wholly inside the picture.
    const uint8_t* Block(uint32_t x, uint32_t y) const
    {
        if ((x | y) % 8 != 0 || x / 8 >= m_columns || y / 8 >= m_rows) return nullptr;
        return m_bits + (size_t(y / 8) * m_columns + x / 8) * m_blockBytes;
    }
    // A block's row of side pixels, in bytes.
    size_t RowBytes() const { return m_blockBytes / size_t(m_side); }

private:
    CTileBlockAtlas() = default;
    // What the atlas was made from.
    struct Origin
    {
        const sdm_cSurface* surface = nullptr;
        const uint8_t* bits = nullptr;
        unsigned width = 0, height = 0, pitch = 0, bitsPerPixel = 0;
        bool keyed = false;
        uint32_t key = 0;
        bool operator==(const Origin&) const = default;
    };
    static Origin OriginOf(const sdm_cPixelsDx& source);

    Origin m_origin;
    int32_t m_side = 0;
    uint32_t m_columns = 0, m_rows = 0;
    size_t m_blockBytes = 0;
    // The blocks start on a cache line, so that a block of 64 bytes or less is one line.
    std::unique_ptr<uint8_t[]> m_storage;
    uint8_t* m_bits = nullptr;
};
