#pragma once
#include <cstddef>
#include <cstdint>

class CPictureBitmap;

// Decodes an Apple PICT file (version 1, version 2 or extended version 2) held in memory into `out`.
//
// data/size: the whole file, including the 512-byte header that precedes the picture.
// Raster opcodes read: BitsRect, PackBitsRect, DirectBitsRect and their region forms, with 1, 2,
// 4 or 8 bits per pixel through a colour table, or 16 or 32 bits of direct colour (packing types
// 0 to 4). Every other opcode is stepped over by its size; a picture without raster data throws.
//
// The bitmap is the picture frame (for an extended version 2 picture, the rectangle its header
// gives at the picture's own resolution). Each raster's source rectangle is drawn into its
// destination rectangle, in the order of the file, scaled to the nearest pixel when the two differ
// in size and cut at the frame's edges. What no raster covers is white. Transfer modes and mask
// regions are not applied: every raster is copied whole.
//
// What `out` must hold on return (made with out.create()):
// - when every raster has 8 bits per pixel or fewer and they all share one colour table: 8 bits per
//   pixel, that table's colours in the palette (a bitmap without a table is white at 0, black at
//   1), every palette entry with alpha 255, hasAlpha false, unused entries black; the uncovered
//   parts take the palette colour nearest to white;
// - otherwise: 32 bits per pixel, blue, green, red, alpha 255, hasAlpha false;
// - rows through out.rows[] with rows[0] the top row of the picture (create() already lays the
//   memory bottom-up; write through rows[] and the orientation is right).
//
// Throws CTextException on any failure: CTextException::EndOfFile() (code 11) for a read past the
// end of the data, CTextException::OutOfMemory() (code 10) for a frame too large to be made,
// CTextException::Decoder(CTextException::kCorruptData / kUnsupported, reason) for the rest;
// never reads or writes outside data or the bitmap.
void ReadPict(const uint8_t* data, size_t size, CPictureBitmap& out);
