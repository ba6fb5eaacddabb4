#pragma once
#include <cstddef>
#include <cstdint>

class CPictureBitmap;

// The largest side, in pixels, of a played metafile; larger pictures are scaled down to it.
constexpr int kMaxMetafileSide = 4096;

// Plays a Windows metafile (WMF, also with the placeable header) or, when `enhanced`, an enhanced
// metafile (EMF) held in memory onto a new bitmap in `out`.
//
// `enhanced` is true when the data carries the EMF signature (" EMF" at offset 40).
// Records played: pens, brushes, lines, polygons, rectangles, ellipses, text and device-independent
// bitmaps; the canvas size comes from the header (placeable bounds / EMF frame or bounds).
//
// What `out` must hold on return (made with out.create()):
// - 32 bits per pixel, blue, green, red, alpha 255, hasAlpha false; the background white;
// - rows through out.rows[] with rows[0] the top row of the picture.
//
// The canvas is the picture's frame at 96 dots per inch (placeable bounds at their units per inch;
// EMF frame in hundredths of a millimetre, else its bounds in pixels), scaled down when needed so
// that neither side exceeds kMaxMetafileSide. Records the player does not know are skipped by
// their size; text needs a QGuiApplication and is left out without one.
//
// Throws CTextException on any failure: CTextException::EndOfFile() (code 11) for a read past the
// end of the data, CTextException::Decoder(CTextException::kCorruptData / kUnsupported, reason)
// for the rest; never reads or writes outside data or the bitmap.
void ReadMetafile(const uint8_t* data, size_t size, bool enhanced, CPictureBitmap& out);
