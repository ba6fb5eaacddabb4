/*
 * Writes sheets drawn as text to disk as real BMP files, lists a bank's sprites as text, and sets
 * up the bank and history that the sprite tests share. WriteSheet turns characters into palette
 * indices and rows into padded pixel lines, and Bmp puts the headers in front. The fixture
 * publishes its bank for the whole application and withdraws it again, emptying the history both
 * times.
 */
#include "tests/spriteeditor/sprite_test_support.h"

#include "history/workspace_history.h"

#include <cstring>

uint8_t SheetIndex(char c)
{
    if (c == '.') return 0;
    if (c == 'X') return 16;
    if (c >= '1' && c <= '9') return uint8_t(c - '0');
    if (c >= 'a' && c <= 'z') return uint8_t(101 + (c - 'a'));
    // An unknown character fails the test, yet the sheet is still written, with index 0 in its
    // place.
    ADD_FAILURE() << "no index for '" << c << "'";
    return 0;
}

CPictureBitmap::RgbQuad SheetColour(int index)
{
    // The first component equals the index, so no two entries share a colour. For index 40 the
    // third is 283 & 0xFF = 27.
    return {uint8_t(index), uint8_t(255 - index), uint8_t((index * 7 + 3) & 0xFF), 255};
}

namespace {

std::string Bmp(int width, int height, int bits, const std::string& palette, const std::string& bottomUpRows)
{
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // With a 256-entry palette the pixels start at 14 + 40 + 1024 = 1078.
    const uint32_t offset = 14 + 40 + uint32_t(palette.size());
    std::string file = "BM" + u32(offset + uint32_t(bottomUpRows.size())) + u32(0) + u32(offset);
    file += u32(40) + u32(uint32_t(width)) + u32(uint32_t(height)) + u16(1) + u16(uint16_t(bits)) + u32(0) +
            u32(uint32_t(bottomUpRows.size())) + u32(2835) + u32(2835) + u32(bits == 8 ? 256 : 0) + u32(0);
    return file + palette + bottomUpRows;
}

} // namespace

std::string WriteSheet(const CTestTempDir& dir, const std::string& name, const SheetRows& rows)
{
    const int height = int(rows.size());
    const int width = height ? int(rows[0].size()) : 0;
    // BMP rows are padded to a multiple of four bytes: width 5 gives 8.
    const int stride = (width + 3) & ~3;
    std::string palette;
    for (int i = 0; i < 256; ++i) {
        const CPictureBitmap::RgbQuad c = SheetColour(i);
        palette += {char(c.blue), char(c.green), char(c.red), 0};
    }
    std::string pixels;
    // A positive height in the header means that the bottom row comes first.
    for (int y = height - 1; y >= 0; --y) {
        EXPECT_EQ(int(rows[size_t(y)].size()), width) << "row " << y;
        std::string row(size_t(stride), '\0');
        for (int x = 0; x < width && x < int(rows[size_t(y)].size()); ++x) row[size_t(x)] = char(SheetIndex(rows[size_t(y)][size_t(x)]));
        pixels += row;
    }
    return dir.WriteFile(name, Bmp(width, height, 8, palette, pixels));
}

std::string WriteTrueColourSheet(const CTestTempDir& dir, const std::string& name, int width, int height)
{
    const int stride = (width * 3 + 3) & ~3;
    return dir.WriteFile(name, Bmp(width, height, 24, "", std::string(size_t(stride * height), '\x10')));
}

std::string SpriteList(const CSpriteBank& bank)
{
    std::string list;
    for (int32_t i = 0; i < bank.GetSpriteCount(); ++i) {
        const CSprite* s = bank.GetSprite(i);
        list += s->GetName() + " " + std::to_string(s->width) + "x" + std::to_string(s->height) + "@" +
                std::to_string(s->GetSheetLeft()) + "," + std::to_string(s->GetSheetTop()) + "\n";
    }
    return list;
}

SpriteBankTest::SpriteBankTest()
{
    SetApplicationSpriteBank(&bank);
    GetWorkspaceHistory().RemoveAll();
}

SpriteBankTest::~SpriteBankTest()
{
    // Recorded commands name animations of this bank.
    GetWorkspaceHistory().RemoveAll();
    // Runs before the member bank is destroyed, so the application keeps no pointer to a dead
    // bank.
    SetApplicationSpriteBank(nullptr);
}

std::vector<std::string> SpriteBankTest::MessageTexts() const
{
    std::vector<std::string> texts;
    for (const UserMessage& m : messages.Messages()) texts.push_back(m.text);
    return texts;
}
