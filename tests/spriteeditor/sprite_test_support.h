#pragma once
#include "picture/picture_bitmap.h"
#include "spriteeditor/recording_meta_sprite_page.h"
#include "spriteeditor/sprite_bank.h"
#include "tests/support/service_scope_helpers.h"
#include "tests/support/temp_dir_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A small sheet drawn as text, one string per row: '.' is index 0 (the separator), 'X' index 16
// (the corner marker), '1'..'9' indices 1..9 and 'a'..'z' indices 101..126.
using SheetRows = std::vector<std::string>;
uint8_t SheetIndex(char c);

// The palette of the drawn sheets: every entry a different colour, alpha 255 once decoded.
CPictureBitmap::RgbQuad SheetColour(int index);

// An 8-bit BMP of the drawn sheet, written into dir as name; returns its path.
std::string WriteSheet(const CTestTempDir& dir, const std::string& name, const SheetRows& rows);
// A 24-bit BMP of the same size, for the sheets that are not 8-bit.
std::string WriteTrueColourSheet(const CTestTempDir& dir, const std::string& name, int width, int height);

// The bank's sprites as "name WxH@left,top" lines, in bank order.
std::string SpriteList(const CSpriteBank& bank);

// Messages are recorded and dialogs scripted; the bank under test is the one GetSpriteBank gives,
// bound to a recording page; the edit history starts and ends empty.
class SpriteBankTest : public ::testing::Test, protected CTestServices
{
protected:
    SpriteBankTest();
    ~SpriteBankTest() override;

    std::vector<std::string> MessageTexts() const;

    CTestTempDir dir;
    CRecordingMetaSpritePage page;
    CSpriteBank bank{&page};
};
