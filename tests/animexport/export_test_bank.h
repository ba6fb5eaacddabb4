#pragma once
// The sprite work the export tests export, built in the bank GetSpriteBank() gives from the real
// test sheets (tests/data/spriteeditor): heroes.png (heroes_1 the rose, heroes_2 the small wizard,
// heroes_3 the rose upside down) and wizard_bob.png (wizard_bob_1..8, the wizard's walk, 49 x 65).
// Every wizard_bob frame has a second hotspot on the wizard's feet, which move with the pose, and
// the animations are:
//   Walk (speed 120): wizard_bob 1, 2, <SetSpeed 60>, 3, 4, 2, <SetSpeed 16>, 5, each entry
//                     anchored on the feet (hotspot 1);
//   Rose (speed 40):  heroes 1 and 3, the second entry's anchor 5 not a hotspot of its frame, so
//                     it falls back to hotspot 0 as the view does;
//   Hop "up"/ö:      a name a file cannot hold as it is: heroes 2 twice and wizard_bob 1 (shared
//                     with Walk), speed 100.
#include "foundation/message_service.h"
#include "spriteeditor/sprite_bank.h"
#include "tests/support/service_scope_helpers.h"
#include "tests/support/temp_dir_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class CMetaSpriteFrame;

// One entry of an animation as the tests build it: a frame with its anchor, or a speed.
struct TestEntry
{
    CMetaSpriteFrame* frame = nullptr;
    int32_t anchor = 0;
    uint16_t speed = 0; // a <SetSpeed> entry when frame is null
};

class ExportTest : public ::testing::Test, protected CTestServices
{
protected:
    ExportTest();
    ~ExportTest() override;

    // The frame the import made for a sprite (heroes_2, wizard_bob_5...).
    CMetaSpriteFrame* Frame(const std::string& sprite) const;
    // Where hotspot 1 (the feet) of wizard_bob_n lies.
    static CHotSpot Feet(int n);
    CMetaSpriteAnimation* AddAnimation(const std::string& name, uint16_t speed, const std::vector<TestEntry>& entries);
    // The three animations above.
    void BuildAnimations();
    // Saves the bank as a workspace at path (the only work in it).
    bool SaveWorkspace(const std::string& path);
    // Runs the exporter the editor and qmtool run on the bank.
    bool Export(const std::string& jsonPath, bool gif, const std::string& only = std::string());

    std::vector<std::string> MessageTexts() const;

    CTestTempDir dir;
    CSpriteBank& bank;
    std::string hop; // the stored name of Hop "up"/ö
};

// Two one-frame 8-bit sheets of 254 colours each, no colour shared, written into dir as
// many_a.png and many_b.png; their paths.
std::vector<std::string> WriteManyColourSheets(const CTestTempDir& dir);
