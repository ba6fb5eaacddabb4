#pragma once
#include "display/picture.h"
#include "display/pixels_dx.h"

#include <QImage>
#include <QPainter>
#include <cstdint>
#include <memory>
#include <string>

class sdm_cDrawingContext;

// A pixel buffer that can load a picture file and keeps a memory drawing context of its size
// (an image of the same format with a painter on it) beside its surface. Tile sets derive from it.
class sdm_cWin32Pixels : public sdm_cPixelsDx
{
public:
    sdm_cWin32Pixels(bool use3D = false, const char* logFile = nullptr, bool systemMemory = false);
    ~sdm_cWin32Pixels() override;

    bool setGeometry(unsigned width, unsigned height, unsigned bitsPerPixel) override;

    // Loads a PCX picture (see sdm_cPictureLoader) and converts it into this buffer's format; with
    // fitToPicture the buffer takes the picture's size. key: red in bits 16-23, green 8-15, blue
    // 0-7, or null. The map editor calls it with (path, true, false, false, null).
    bool loadPicture(const char* path, bool fitToPicture, bool sortPalette, bool mergePalette, const std::uint32_t* key);
    // Why the last loadPicture failed to read the file (the picture loader's text), or empty.
    const std::string& getLoadError() const { return m_loadError; }
    // A copy of the kept record; its arrays stay owned by this buffer.
    sdm_cPicture getPicture() const { return picture; }
    // Red, green, blue bytes of the picture's palette entries 0 .. paletteCount - 1.
    const std::uint8_t* getPaletteBytes() const { return paletteBytes; }

    bool hasCompatibleDC() const { return m_hCompatibleDC != nullptr; }

private:
    void releaseGdiObjects();
    void convertPicture(void* pixels);

    std::unique_ptr<QImage> m_hCompatibleBitmap;
    std::unique_ptr<QPainter> m_hCompatibleDC;
    sdm_cDrawingContext* surfaceDC = nullptr; // held only inside setGeometry
    sdm_cPicture picture;
    std::uint8_t paletteBytes[256 * 3] = {};
    std::string m_loadError;
};
