#pragma once
#include "picture/picture_bitmap.h"

#include <cstdint>
#include <string>

// A small picture cut out of a sprite sheet: an 8-bit bitmap whose palette is the sheet's with entry
// 16 cleared to all zero and whose hasAlpha flag is set, so that colour 16 is fully transparent when
// the sprite is blended into a frame.
class CSprite : public CPictureBitmap
{
public:
    // The marker of a frame's corner and its transparent background.
    static constexpr uint8_t kTransparentIndex = 16;

    // sheetFileName: the sheet's file name without folder (walk.png); name: walk_3.
    CSprite(std::string sheetFileName, std::string name);
    ~CSprite() override;

    const std::string& GetSheetFileName() const { return m_sheetFileName; }
    const std::string& GetName() const { return m_name; }
    // Top-left corner of the rectangle the sprite was last cut from in its sheet (its size is the
    // bitmap's).
    int32_t GetSheetLeft() const { return m_sheetLeft; }
    int32_t GetSheetTop() const { return m_sheetTop; }

    // Cuts columns left..right-1 of rows top..bottom-1 out of sheet, which becomes the sprite's
    // sheet. The sheet must be 8-bit with a palette and the rectangle must lie inside it, at least
    // one pixel wide and high (it may reach the sheet's last column and row). On failure (false)
    // the sprite keeps its previous pixels.
    bool CutFrom(const CPictureBitmap& sheet, const std::string& sheetFileName, int32_t left, int32_t top,
                 int32_t right, int32_t bottom);

    // Makes this the sprite of a sheet that cannot be read, or that no longer gives it: it keeps its
    // name, sheet and place (left, top, width x height) so that the frames showing it and a save
    // keep them, and shows a magenta checker pattern of that size. False when the pixels cannot be
    // had (the sprite is then unchanged). Cutting it from a sheet again makes it whole.
    bool MakeMissing(int32_t left, int32_t top, int32_t width, int32_t height);
    bool IsMissing() const { return m_missing; }

private:
    std::string m_sheetFileName;
    std::string m_name;
    int32_t m_sheetLeft = 0;
    int32_t m_sheetTop = 0;
    bool m_missing = false;
};
