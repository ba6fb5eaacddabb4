#include "foundation/string_table.h"

#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

TEST(StringTableTest, TextsByIdAsTheProgramShowsThem)
{
    struct Case { uint32_t id; const char* text; };
    const Case cases[] = {
        {128, "2D Quillmere\n\nQuillmere\nQuillmere Workspaces (*.qmws)\n.qmws\nQuillmere.Document\nQuillmere Document"},
        {129, "Can't initialize OLE. Check that you have the correct library versions."},
        {32773, "Create new sprite animation...\t(Ctrl+N)"},
        {32775, "Do you really want to reset ?"},
        {32783, "Current Map : None"},
        {32793, "Set as active layer"},
        {57344, "Quillmere"},
        {61204, "ERROR : Can't create Quillmere Views !"},
        {61205, "ERROR : Not enough memory"},
        {61219, "No parameters."},
        {61233, "ERROR : Can't create backup file ! Save anyway ?"},
        {61237, "ERROR : Can't find ''GetPluginDescriptor'' function in plugin file"},
        {61252, "Check that your bitmap uses 256 colors max."},
        {61699, "Save changes to %1?"},
    };
    for (const Case& c : cases) EXPECT_STREQ(LoadText(c.id), c.text) << c.id;
}

TEST(StringTableTest, IdsAreUniqueAndAscending)
{
    std::set<uint32_t> seen;
    uint32_t previous = 0;
    for (const StringTableEntry* e = StringTableBegin(); e != StringTableEnd(); ++e) {
        EXPECT_TRUE(seen.insert(e->id).second) << "duplicate id " << e->id;
        EXPECT_GT(e->id, previous) << "out of order at " << e->id;
        previous = e->id;
        ASSERT_NE(e->text, nullptr);
        EXPECT_LT(std::strlen(e->text), kLoadTextBufferSize) << e->id;
    }
}

TEST(StringTableTest, ErrorTableIsComplete)
{
    // Every id from 61204 to 61252 except the two unused ones is an error text; all but the two
    // help lines begin with "ERROR : ".
    const std::set<uint32_t> unused = {61207, 61226};
    const std::set<uint32_t> helpLines = {61219, 61252};
    for (uint32_t id = 61204; id <= 61252; ++id) {
        const char* text = FindStringText(id);
        if (unused.count(id)) {
            EXPECT_EQ(text, nullptr) << id;
            continue;
        }
        ASSERT_NE(text, nullptr) << id;
        EXPECT_EQ(std::strncmp(text, "ERROR : ", 8) == 0, helpLines.count(id) == 0) << id;
    }
}

TEST(StringTableTest, LoadTextSharesOneBuffer)
{
    const char* first = LoadText(IDS_APP_TITLE);
    std::string copy = first;
    const char* second = LoadText(IDS_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(first, second); // the second load overwrote the first
    EXPECT_EQ(copy, "Quillmere");
    EXPECT_STREQ(LoadText(12345), ""); // unknown ids give the empty text
    EXPECT_EQ(FindStringText(12345), nullptr);
}

} // namespace
