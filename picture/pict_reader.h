#pragma once
#include <cstddef>
#include <cstdint>

class CPictureBitmap;

// Decodes an Apple PICT file (version 1 or 2) held in memory into `out`.
//
// data/size: the whole file, including the 512-byte header that precedes the picture.
// Raster opcodes read: BitsRect, PackBitsRect, DirectBitsRect and their region forms; a picture
// without raster data throws.
//
// What `out` must hold on return (made with out.create()):
// - pictures of 8 bits per pixel or fewer: 8 bits per pixel, the picture's colours in the palette,
//   every palette entry with alpha 255, hasAlpha false; unused entries black;
// - deeper pictures: 32 bits per pixel, blue, green, red, alpha 255, hasAlpha false;
// - rows through out.rows[] with rows[0] the top row of the picture (create() already lays the
//   memory bottom-up; write through rows[] and the orientation is right).
//
// Throws CTextException on any failure: CTextException::EndOfFile() (code 11) for a read past the
// end of the data, CTextException::Decoder(CTextException::kCorruptData / kUnsupported, reason)
// for the rest; never reads or writes outside data or the bitmap.
void ReadPict(const uint8_t* data, size_t size, CPictureBitmap& out);
