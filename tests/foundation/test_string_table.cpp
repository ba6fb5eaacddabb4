/*
 * Compares the program's text table with a complete second copy of it, in both directions: each
 * pinned text is loaded and compared, and the ids in the table must be exactly the pinned ones.
 * Other tests walk the entries for order and size and go through the range of error ids one by
 * one. The last one fixes how the two lookups differ: LoadText fills one shared buffer and gives
 * an empty text for an unknown id, while FindStringText gives null. A text that is added, removed
 * or reworded therefore has to change here as well as in the table.
 */
#include "foundation/string_table.h"

#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

// Every text of the table, spelled out: a typo in any of them, a text given to the wrong id, a
// missing id or one the program does not use fails here.
struct Pinned
{
    uint32_t id;
    const char* text;
};
// Texts must match byte for byte, so the spacing before "!", the doubled apostrophes and the tabs
// before shortcuts are part of the expected value. The text of 128 consists of parts split by
// newlines; its second part is empty, hence the two newlines in a row.
const Pinned kEveryText[] = {
    {128, "2D Quillmere\n\nQuillmere\nQuillmere Workspaces (*.qmws)\n.qmws\nQuillmere.Document\nQuillmere Document"},
    {129, "Can't initialize OLE. Check that you have the correct library versions."},

    {32773, "Create new sprite animation...\t(Ctrl+N)"},
    {32774, "Add new animation category..."},
    {32775, "Do you really want to reset ?"},
    {32776, "Display Grid\tG"},
    {32777, "Import new tiles..."},
    {32779, "Create new layer..."},
    {32780, "Create new map..."},
    {32781, "Insert <SetSpeed> command..."},
    {32782, "Current Map : "},
    {32783, "Current Map : None"},
    {32784, "Used layers : Field"},
    {32785, "Attached elements"},
    {32786, "Map's palette"},
    {32787, "View map's palette"},
    {32793, "Set as active layer"},
    {32794, "Paint mode\tF5"},
    {32795, "Cut mode\tF6"},
    {32796, "Clear mode\tF7"},
    {32797, "Change layer size..."},
    {32798, "Insert line under cursor\tL"},
    {32799, "Insert column under cursor\tC"},
    {32800, "Delete line under cursor\tShift+L"},
    {32801, "Delete column under cursor\tShift+C"},

    {57344, "Quillmere"},

    {61204, "ERROR : Can't create Quillmere Views !"},
    {61205, "ERROR : Not enough memory"},
    {61206, "ERROR : Unable to create frame"},
    {61208, "ERROR : Can't import sprites"},
    {61209, "ERROR : Unable to create OLE DropTarget"},
    {61210, "ERROR : Can't drop content !"},
    {61211, "ERROR : Can't remove frames"},
    {61212, "ERROR : Can't play animation"},
    {61213, "ERROR : An animation with this name already exist !"},
    {61214, "ERROR : This animation doesn't exist !"},
    {61215, "ERROR : Cannot create popup menu !"},
    {61216, "ERROR : Cannot create global category"},
    {61217, "ERROR : Cannot update view !"},
    {61218, "ERROR : Cannot create ImageList"},
    {61219, "No parameters."},
    {61220, "ERROR : Can't execute command"},
    {61221, "ERROR : Can't load tiles"},
    {61222, "ERROR : This file doesn't exist"},
    {61223, "ERROR : A Layer with this name already exist !"},
    {61224, "ERROR : This layer doesn't exist !"},
    {61225, "ERROR : Can't initialize DirectX."},
    {61227, "ERROR : Can't add viewport"},
    {61228, "ERROR : A Map with this name already exist !"},
    {61229, "ERROR : This map doesn't exist !"},
    {61230, "ERROR : Can't link layer to map."},
    {61231, "ERROR : No field in map !"},
    {61232, "ERROR : Can't add item in tree view"},
    {61233, "ERROR : Can't create backup file ! Save anyway ?"},
    {61234, "ERROR : Can't create layer"},
    {61235, "ERROR : Can't create map"},
    {61236, "ERROR : Can't load DLL"},
    {61237, "ERROR : Can't find ''GetPluginDescriptor'' function in plugin file"},
    {61238, "ERROR : Plugin returned NULL descriptor"},
    {61239, "ERROR : Can't get plugin informations"},
    {61240, "ERROR : Plugin version is more recent than the application ! Please update."},
    {61241, "ERROR : Can't export data"},
    {61242, "ERROR : CQMPluginDescriptor::CreateObject() returned NULL"},
    {61243, "ERROR : Can't insert line"},
    {61244, "ERROR : Can't delete line"},
    {61245, "ERROR : Can't insert column"},
    {61246, "ERROR : Can't delete column"},
    {61247, "ERROR : Can't set active layer"},
    {61248, "ERROR : Can't load map tree view's bitmaps"},
    {61249, "ERROR : Can't add bitmap into image list"},
    {61250, "ERROR : Can't copy layer"},
    {61251, "ERROR : Can't load bitmap"},
    {61252, "Check that your bitmap uses 256 colors max."},

    {61699, "Save changes to %1?"},
};

TEST(StringTableTest, EveryTextIsExactlyTheProgramsOwn)
{
    // Each text is compared before the next load overwrites the shared buffer. An id missing from
    // the table loads as "", which no pinned text equals, so it fails here.
    for (const Pinned& pinned : kEveryText) EXPECT_STREQ(LoadText(pinned.id), pinned.text) << pinned.id;

    // The table holds these ids and no others.
    std::set<uint32_t> pinnedIds;
    for (const Pinned& pinned : kEveryText) pinnedIds.insert(pinned.id);
    std::set<uint32_t> tableIds;
    // The loop over the pinned texts cannot notice an extra entry in the table; only comparing the
    // two sets of ids does.
    for (const StringTableEntry* e = StringTableBegin(); e != StringTableEnd(); ++e) tableIds.insert(e->id);
    EXPECT_EQ(tableIds, pinnedIds);
}

TEST(StringTableTest, IdsAreUniqueAndAscending)
{
    std::set<uint32_t> seen;
    // Starting from 0 with a strict comparison means that an id of 0 would fail too.
    uint32_t previous = 0;
    for (const StringTableEntry* e = StringTableBegin(); e != StringTableEnd(); ++e) {
        EXPECT_TRUE(seen.insert(e->id).second) << "duplicate id " << e->id;
        EXPECT_GT(e->id, previous) << "out of order at " << e->id;
        previous = e->id;
        // This has to stop the test, since strlen below must not be given null.
        ASSERT_NE(e->text, nullptr);
        // Strictly less, so that the terminating NUL fits into the buffer as well.
        EXPECT_LT(std::strlen(e->text), kLoadTextBufferSize) << e->id;
    }
}

TEST(StringTableTest, ErrorTableIsComplete)
{
    // Every id from 61204 to 61252 except the two unused ones is an error text; all but the two
    // help lines begin with "ERROR : ".
    const std::set<uint32_t> unused = {61207, 61226};
    const std::set<uint32_t> helpLines = {61219, 61252};
    // The range spans 49 ids: 2 must be absent, 2 are help lines and 45 carry the prefix. Giving
    // an unused id a text means taking it out of the set above.
    for (uint32_t id = 61204; id <= 61252; ++id) {
        const char* text = FindStringText(id);
        if (unused.count(id)) {
            EXPECT_EQ(text, nullptr) << id;
            continue;
        }
        ASSERT_NE(text, nullptr) << id;
        // Comparing two truth values checks both directions at once: an error text without the
        // 8-character prefix fails, and so does a help line that has it. For 61219, "No
        // parameters.", both sides are false.
        EXPECT_EQ(std::strncmp(text, "ERROR : ", 8) == 0, helpLines.count(id) == 0) << id;
    }
}

TEST(StringTableTest, LoadTextSharesOneBuffer)
{
    const char* first = LoadText(IDS_APP_TITLE);
    // The copy has to be taken before the next load, because first points into the shared buffer.
    std::string copy = first;
    const char* second = LoadText(IDS_NOT_ENOUGH_MEMORY);
    // Both are plain char pointers, so this compares addresses and not texts.
    EXPECT_EQ(first, second); // the second load overwrote the first
    EXPECT_EQ(copy, "Quillmere");
    EXPECT_STREQ(LoadText(12345), ""); // unknown ids give the empty text
    EXPECT_EQ(FindStringText(12345), nullptr);
}

} // namespace
