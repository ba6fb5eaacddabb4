#pragma once
#include <QImage>

#include <cstddef>
#include <cstdint>

// A device-independent bitmap found in a metafile record, decoded by the kit's own readers.
struct MetafileDib
{
    QImage image;          // top-down, opaque (alpha is not drawn by the bitmap records)
    bool bottomUp = true;  // the stored rows run from the bottom up (source rectangles count from there)
};

// Decodes the bitmap whose information header (with its colour masks and palette) is `header`
// and whose pixels are `bits`: uncompressed, RLE4/RLE8 and bit-field DIBs through the BMP reader,
// JPEG and PNG DIBs through theirs. Checks every size the header claims against the bytes that
// are there before anything is made. `usage` 1 (palette indices instead of colours) is not read.
// Throws CTextException: kCorruptData when a size lies, kUnsupported for what is not read.
MetafileDib DecodeMetafileDib(const uint8_t* header, size_t headerSize, const uint8_t* bits, size_t bitsSize,
                              uint32_t usage);

// The same for a bitmap stored in one piece (header, masks, palette, pixels, as in Windows
// metafiles); kCorruptData also when the header does not fit in `size`.
MetafileDib DecodePackedMetafileDib(const uint8_t* dib, size_t size, uint32_t usage);
