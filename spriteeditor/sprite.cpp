#include "spriteeditor/sprite.h"

#include "picture/text_exception.h"

CSprite::CSprite(std::string sheetFileName, std::string name)
    : m_sheetFileName(std::move(sheetFileName)), m_name(std::move(name))
{
}

CSprite::~CSprite() = default;

bool CSprite::CutFrom(const CPictureBitmap& sheet, const std::string& sheetFileName, int32_t left, int32_t top,
                      int32_t right, int32_t bottom)
{
    if (sheet.bitsPerPixel != 8 || !sheet.palette) return false;
    // Right and bottom are exclusive: a frame may reach the sheet's last column and row.
    if (left < 0 || top < 0 || left >= right || top >= bottom || right > sheet.width || bottom > sheet.height)
        return false;
    try {
        copyRect(sheet, left, right, top, bottom);
    } catch (const CTextException&) {
        return false;
    }
    setPalette(sheet.palette);
    palette[kTransparentIndex] = RgbQuad{0, 0, 0, 0};
    hasAlpha = 1;
    m_sheetFileName = sheetFileName;
    m_sheetLeft = left;
    m_sheetTop = top;
    m_missing = false;
    return true;
}

bool CSprite::MakeMissing(int32_t left, int32_t top, int32_t width, int32_t height)
{
    // The tile pictures' missing pattern: magenta and dark magenta squares. Neither colour is
    // black, so a composed frame shows the whole rectangle instead of taking it as transparent.
    constexpr int kSquare = 4;
    constexpr uint8_t kLight = 1, kDark = 2;
    try {
        create(width, height, 8, true);
    } catch (const CTextException&) {
        return false;
    }
    palette[kLight] = RgbQuad{255, 0, 255, 255};
    palette[kDark] = RgbQuad{64, 0, 64, 255};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) rows[y][x] = ((x / kSquare + y / kSquare) % 2) ? kDark : kLight;
    hasAlpha = 1;
    m_sheetLeft = left;
    m_sheetTop = top;
    m_missing = true;
    return true;
}
