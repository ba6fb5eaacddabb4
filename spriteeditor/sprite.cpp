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
    auto inside = [](int32_t value, int32_t size) { return value >= 0 && value < size; };
    if (!inside(left, sheet.width) || !inside(right, sheet.width) || !inside(top, sheet.height) ||
        !inside(bottom, sheet.height) || left > right || top > bottom)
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
    return true;
}
