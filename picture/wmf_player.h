#pragma once
#include "picture/byte_reader.h"

#include <QRectF>
#include <QSizeF>

#include <cstddef>
#include <cstdint>

class CMetafileCanvas;
class QImage;

// Plays a Windows metafile (with or without the placeable header) onto an image.
//
// The picture's frame is the placeable header's bounding box, in its own units per inch; a
// metafile without that header is framed by its first window origin and extent. Device units are
// the frame's units, and the frame is stretched over the whole image: the player starts with a
// window and viewport that both cover the frame, so the file's own window records choose which
// logical rectangle fills the picture.
class CWmfPlayer
{
public:
    // Reads the headers; throws CTextException when they are not those of a Windows metafile, are
    // cut short (code 11) or give no picture size.
    CWmfPlayer(const uint8_t* data, size_t size);

    // The frame's size in pixels at 96 dots per inch.
    QSizeF pictureSize() const;

    // Plays every record onto `image` (which the frame fills). Throws CTextException for a record
    // that runs past the end of the data or breaks its own format.
    void play(QImage& image) const;

private:
    void playRecord(uint16_t function, CByteReader& in, CMetafileCanvas& canvas, class CMetafileObjectTable& objects) const;
    void playBitmap(uint16_t function, uint32_t recordWords, CByteReader& in, CMetafileCanvas& canvas) const;
    void findWindow(QRectF& window) const;

    CByteReader m_records{nullptr, 0}; // the whole file, standing at the first record
    QRectF m_frame;            // device units (left, top, width, height; a size may be negative)
    double m_unitsPerInch = 96;
};
