#pragma once
#include "picture/byte_reader.h"

#include <QRectF>
#include <QSizeF>

#include <cstddef>
#include <cstdint>

class CMetafileCanvas;
class CMetafileObjectTable;
class QImage;

// Plays an enhanced metafile onto an image.
//
// The picture's frame is the header's frame rectangle (hundredths of a millimetre), turned into
// the reference device's pixels through the header's device size in pixels and millimetres; when
// the frame is empty the bounds rectangle (reference device pixels) stands in. The frame is
// stretched over the whole image, as when Windows plays the file into a rectangle.
class CEmfPlayer
{
public:
    // Reads the header record; throws CTextException when it is not that of an enhanced metafile
    // or gives no picture size.
    CEmfPlayer(const uint8_t* data, size_t size);

    // The frame's size in pixels at 96 dots per inch (the bounds' size when there is no frame).
    QSizeF pictureSize() const { return m_pictureSize; }

    // Plays every record onto `image`. Throws CTextException for a record that runs past the end
    // of the data or breaks its own format.
    void play(QImage& image) const;

private:
    void playRecord(uint32_t type, CByteReader& in, CMetafileCanvas& canvas, CMetafileObjectTable& objects) const;
    void playBitmap(uint32_t type, CByteReader& in, CMetafileCanvas& canvas) const;
    void playText(uint32_t type, CByteReader& in, CMetafileCanvas& canvas) const;
    void playPatternBrush(CByteReader& in, CMetafileObjectTable& objects) const;
    void playRegion(uint32_t type, CByteReader& in, CMetafileCanvas& canvas, CMetafileObjectTable& objects) const;

    CByteReader m_records{nullptr, 0}; // the whole file: the header is the first record
    QRectF m_frame; // reference device pixels
    QSizeF m_pictureSize;
    double m_deviceUnitsPerMm = 96 / 25.4;
};
