/*
 * Exercises the map model: a map holds fields, a field holds entries, and an entry names its layer
 * by text, so results depend on which layers are registered at the time of the call. The tests
 * build maps by adding entries, then check positions, sizes in blocks, the active (field, entry)
 * pair, and searching and renaming by layer name. Activating an entry also moves the global
 * g_activeLayer, which some tests set and compare. The last test ties the model to the workspace
 * history, which reports changes through a flag the test lends it.
 */
#include "history/workspace_history.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_selection.h"
#include "mapeditor/tile_map.h"
#include "tests/mapeditor/map_test_support.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Fixture for tests of the model without drawing; its helpers put real layers behind the names
// that entries use and turn a field into one comparable string.
class TileMapTest : public MapModelTest
{
protected:
    // Registers a layer of width x height empty cells.
    CMapLayer* AddLayer(const char* name, int32_t width, int32_t height)
    {
        CMapLayer* layer = new CMapLayer();
        layer->SetName(name);
        // EXPECT is used here because the ASSERT macros return without a value, which a function
        // returning a pointer cannot do.
        EXPECT_TRUE(layer->Resize(width, height, 0));
        EXPECT_TRUE(AddMapLayer(layer, true));
        return layer;
    }

    // The layer names of a field's entries, joined by ','.
    static std::string Names(const CMapField& field)
    {
        std::string names;
        // The separator goes before each entry except the first, so an empty field gives "" and
        // three entries give "A,B,C". The std::string conversion is needed because two character
        // pointers cannot be added.
        for (int32_t e = 0; e < field.GetEntryCount(); ++e) names += (e ? "," : "") + std::string(field.GetEntry(e)->GetLayerName());
        return names;
    }
};

TEST_F(TileMapTest, ANewMapHasOneEmptyFieldAndNoActiveEntry)
{
    CTileMap map;
    EXPECT_STREQ("EmptyMap", map.GetName());
    ASSERT_EQ(1, map.GetFieldCount());
    EXPECT_EQ(0, map.GetField(0)->GetEntryCount());
    EXPECT_EQ(nullptr, map.GetField(1));
    EXPECT_EQ(nullptr, map.GetField(-1));
    // The 7s are values the call must overwrite: it returns false on an empty map and still writes
    // field 0 and entry -1.
    int32_t field = 7, entry = 7;
    EXPECT_FALSE(map.GetActiveEntry(field, entry));
    EXPECT_EQ(0, field);
    EXPECT_EQ(-1, entry);
    EXPECT_EQ(nullptr, map.GetActiveEntryObject());

    // An entry that was never filled in is visible, lies at the origin and carries a placeholder
    // text as its layer name, so the name is not null.
    CMapFieldEntry fresh;
    EXPECT_EQ(1, fresh.visible);
    EXPECT_EQ(0, fresh.x);
    EXPECT_EQ(0, fresh.y);
    EXPECT_STREQ("!!!--- NO LAYER ---!!!", fresh.GetLayerName());
}

TEST_F(TileMapTest, EntriesAreAddedAtTheirPositionWithTheirValues)
{
    CMapField field;
    EXPECT_EQ(0, field.AddEntry(true, 0, 0, "A"));
    EXPECT_EQ(1, field.AddEntry(true, 0, 0, "B"));
    EXPECT_EQ(2, field.AddEntry(true, 0, 0, "C"));
    // Inserting at index 1 pushes B and C to 2 and 3. The result is the index the entry really
    // got, which is why asking for 10 with four entries present returns 4.
    EXPECT_EQ(1, field.AddEntry(false, -8, 24, "D", 1));
    EXPECT_EQ(4, field.AddEntry(true, 0, 0, "E", 10)); // past the end: appended
    EXPECT_EQ(5, field.AddEntry(true, 0, 0, "F", 5));  // the last index: appended
    EXPECT_EQ("A,D,B,C,E,F", Names(field));
    const CMapFieldEntry* d = field.GetEntry(1);
    EXPECT_EQ(0, d->visible);
    EXPECT_EQ(-8, d->x);
    EXPECT_EQ(24, d->y);
    EXPECT_TRUE(field.RemoveEntry(0));
    // Five entries are left after the removal, so the valid indices are 0 to 4; 5 and -1 are
    // refused and the order stays as it was.
    EXPECT_FALSE(field.RemoveEntry(5));
    EXPECT_FALSE(field.RemoveEntry(-1));
    EXPECT_EQ("D,B,C,E,F", Names(field));
    EXPECT_EQ(nullptr, field.GetEntry(5));
}

TEST_F(TileMapTest, MeasurementsTakeTheWidestReferenceToAnExistingLayer)
{
    AddLayer("Ten", 10, 3);
    AddLayer("Four", 4, 7);
    struct Entry
    {
        bool visible;
        int32_t x, y;
        const char* layer;
    };
    // An entry reaches its pixel offset divided by 8 plus its layer's size, and the field takes
    // the largest reach per axis. At 24 pixels, Four reaches 3 + 4 = 7 columns, less than Ten's
    // 10, but its 7 lines win over 3. Hidden at (48, 16), it reaches 6 + 4 = 10 and 2 + 7 = 9. A
    // negative offset shortens the reach: -2 + 4 = 2.
    struct Case
    {
        std::vector<Entry> entries;
        int32_t width, height;
    } cases[] = {
        {{}, 0, 0},
        {{{true, 0, 0, "Ten"}, {true, 24, 0, "Four"}}, 10, 7},
        {{{true, 20, 0, "Four"}}, 6, 7},  // an offset of 20 pixels counts as 2 blocks
        {{{false, 48, 16, "Four"}}, 10, 9}, // hidden entries count
        {{{true, 800, 800, "Nothing"}, {true, 0, 0, "Ten"}}, 10, 3}, // no such layer: not measured
        {{{true, -16, 0, "Four"}}, 2, 7},
    };
    for (const Case& c : cases) {
        // A new map for each case, so that entries of an earlier case cannot widen this one. With
        // a single field, the map's size must equal the field's.
        CTileMap map;
        for (const Entry& e : c.entries) ASSERT_GE(map.GetField(0)->AddEntry(e.visible, e.x, e.y, e.layer), 0);
        EXPECT_EQ(c.width, map.GetField(0)->GetWidthInBlocks());
        EXPECT_EQ(c.height, map.GetField(0)->GetHeightInBlocks());
        EXPECT_EQ(c.width, map.GetWidthInBlocks());
        EXPECT_EQ(c.height, map.GetHeightInBlocks());
    }

    CTileMap twoFields; // the map takes the largest of its fields
    CMapField* second = new CMapField();
    ASSERT_TRUE(twoFields.AppendField(second, true));
    twoFields.GetField(0)->AddEntry(true, 0, 0, "Four");
    // The entry is added through the pointer after the field was appended, and the map sees it: 8
    // pixels are 1 block, and 1 + 10 = 11 columns. The 7 lines come from Four in the other field,
    // so each axis takes its own largest field.
    second->AddEntry(true, 8, 0, "Ten");
    EXPECT_EQ(11, twoFields.GetWidthInBlocks());
    EXPECT_EQ(7, twoFields.GetHeightInBlocks());
}

TEST_F(TileMapTest, AnInvalidActivePairFallsBackToTheLastEntryOfTheLastField)
{
    CMapLayer* a = AddLayer("A", 1, 1);
    CMapLayer* b = AddLayer("B", 1, 1);
    CMapLayer* c = AddLayer("C", 1, 1);
    CTileMap map;
    map.GetField(0)->AddEntry(true, 0, 0, "A");
    map.GetField(0)->AddEntry(true, 0, 0, "B");
    map.GetField(0)->AddEntry(true, 0, 0, "C");

    // Neither -5 is a possible answer, so the checks below show that the call wrote both values.
    int32_t field = -5, entry = -5;
    EXPECT_TRUE(map.GetActiveEntry(field, entry)); // never set: the third entry of field 0
    EXPECT_EQ(0, field);
    EXPECT_EQ(2, entry);
    // Reading the pair has a side effect: it makes the layer of the entry it fell back to the
    // active one.
    EXPECT_EQ(c, g_activeLayer);

    EXPECT_TRUE(map.SetActiveEntry(0, 0));
    EXPECT_EQ(a, g_activeLayer);
    EXPECT_TRUE(map.GetActiveEntry(field, entry));
    EXPECT_EQ(0, entry);
    EXPECT_EQ(map.GetField(0)->GetEntry(0), map.GetActiveEntryObject());

    struct Refused
    {
        // Field 0 holds entries 0 to 2 and is the map's sole field, so each pair has an index just
        // outside or far outside the range.
        int32_t field, entry;
    } refused[] = {{0, 3}, {0, -1}, {1, 0}, {-1, 0}, {5, 5}};
    for (const Refused& r : refused) {
        EXPECT_FALSE(map.SetActiveEntry(r.field, r.entry)) << r.field << "," << r.entry;
        EXPECT_TRUE(map.GetActiveEntry(field, entry));
        EXPECT_EQ(0, entry); // the stored pair stays
    }

    // Entry 0 had made A active. Setting B by hand gives a value that would show if the failed
    // call below touched the global.
    g_activeLayer = b;
    map.GetField(0)->AddEntry(true, 0, 0, "Missing");
    EXPECT_FALSE(map.SetActiveEntry(0, 3)); // stored, but names no layer
    EXPECT_EQ(b, g_activeLayer);
    // The entry index is still reported as 3 although the call returns false: the result tells
    // whether the entry's layer exists, not just whether the indices are in range.
    EXPECT_FALSE(map.GetActiveEntry(field, entry));
    EXPECT_EQ(3, entry);
    EXPECT_EQ(nullptr, map.GetActiveEntryObject());
}

TEST_F(TileMapTest, ResetEmptiesTheFieldsButKeepsTheActivePair)
{
    AddLayer("A", 1, 1);
    CTileMap map;
    ASSERT_TRUE(map.AppendField(new CMapField(), true));
    map.GetField(1)->AddEntry(true, 0, 0, "A");
    map.GetField(1)->AddEntry(true, 0, 0, "A");
    ASSERT_TRUE(map.SetActiveEntry(1, 1));

    // Reset leaves one empty field, so the stored pair (1, 1) points at nothing until the lines
    // below build a second field with two entries.
    map.Reset();
    ASSERT_EQ(1, map.GetFieldCount());
    EXPECT_EQ(0, map.GetField(0)->GetEntryCount());
    // The pair (1, 1) names an entry again once such an entry exists, without being set again.
    ASSERT_TRUE(map.AppendField(new CMapField(), true));
    map.GetField(1)->AddEntry(true, 0, 0, "A");
    map.GetField(1)->AddEntry(true, 0, 0, "A");
    // A third, empty field keeps the fallback from giving the right answer by accident: without
    // it, the last entry of the last field would also be (1, 1).
    ASSERT_TRUE(map.AppendField(new CMapField(), true));
    int32_t field = -1, entry = -1;
    EXPECT_TRUE(map.GetActiveEntry(field, entry));
    EXPECT_EQ(1, field);
    EXPECT_EQ(1, entry);
}

TEST_F(TileMapTest, LayerUsesAreFoundAndRenamedByExactName)
{
    CTileMap map;
    ASSERT_TRUE(map.AppendField(new CMapField(), true));
    ASSERT_TRUE(map.AppendField(new CMapField(), true));
    for (const char* name : {"A", "B", "A"}) map.GetField(0)->AddEntry(true, 0, 0, name);
    map.GetField(1)->AddEntry(true, 0, 0, "C");
    for (const char* name : {"a", "A", "AA"}) map.GetField(2)->AddEntry(true, 0, 0, name);

    // A field is listed once however often it uses the name: field 0 has A twice and gives a
    // single 0. Case counts, so "a" is found in field 2 alone, and "AA" is no match for "A".
    struct Case
    {
        const char* name;
        bool used;
        std::vector<int32_t> fields;
    } cases[] = {{"A", true, {0, 2}}, {"C", true, {1}}, {"a", true, {2}}, {"Z", false, {}}};
    for (const Case& c : cases) {
        std::vector<int32_t> fields;
        EXPECT_EQ(c.used, map.FindLayerUse(c.name, &fields)) << c.name;
        EXPECT_EQ(c.fields, fields) << c.name;
        // The list of fields is optional; without it the call gives the same yes or no.
        EXPECT_EQ(c.used, map.FindLayerUse(c.name)) << c.name;
    }

    // Both uses in field 0 change, and so does the one in field 2, while "a" and "AA" beside it
    // keep their names.
    map.RenameLayerReferences("A", "Q");
    EXPECT_EQ("Q,B,Q", Names(*map.GetField(0)));
    EXPECT_EQ("C", Names(*map.GetField(1)));
    EXPECT_EQ("a,Q,AA", Names(*map.GetField(2)));
}

} // namespace

namespace {

// Whatever a save would write differently marks the workspace modified: an entry linked, removed,
// shown or hidden, and another entry made active; the same values again mark nothing.
TEST_F(TileMapTest, EveryChangeASaveWouldWriteMarksTheWorkspace)
{
    AddLayer("Ground", 2, 2);
    AddLayer("Sky", 2, 2);
    CTileMap map;
    CMapField& field = *map.GetField(0);
    ASSERT_EQ(field.AddEntry(true, 0, 0, "Ground", -1), 0);
    ASSERT_EQ(field.AddEntry(true, 0, 0, "Sky", -1), 1);
    // The starting state is built before the flag is attached, so that making it cannot count as a
    // change under test.
    ASSERT_TRUE(map.SetActiveEntry(0, 0));
    bool modified = false;
    // The history keeps the address of this local variable, so it has to be detached before the
    // test returns.
    GetWorkspaceHistory().SetModifiedFlag(&modified);
    struct Case
    {
        const char* what;
        std::function<void()> change;
        bool marks;
    };
    // The cases run in this order on one map and build on each other: "hidden again" needs the
    // entry hidden just before, and after one entry is linked and one removed two remain, so
    // removing index 7 fails and marks nothing.
    const Case cases[] = {
        {"an entry hidden", [&] { field.GetEntry(0)->SetVisible(false); }, true},
        {"hidden again", [&] { field.GetEntry(0)->SetVisible(false); }, false},
        {"shown", [&] { field.GetEntry(0)->SetVisible(true); }, true},
        {"another entry made active", [&] { map.SetActiveEntry(0, 1); }, true},
        {"the same entry made active", [&] { map.SetActiveEntry(0, 1); }, false},
        {"a layer linked", [&] { field.AddEntry(true, 8, 8, "Ground", 0); }, true},
        {"an entry removed", [&] { field.RemoveEntry(0); }, true},
        {"no entry removed", [&] { field.RemoveEntry(7); }, false},
        {"the active pair read", [&] { int32_t f = 0, e = 0; map.GetActiveEntry(f, e); }, false},
    };
    for (const Case& c : cases) {
        // Cleared before each step, because a mark left by the previous case would hide a missing
        // one or look like a false one.
        modified = false;
        c.change();
        EXPECT_EQ(modified, c.marks) << c.what;
    }
    // Without this the history would keep a pointer to a variable that no longer exists once the
    // test ends.
    GetWorkspaceHistory().SetModifiedFlag(nullptr);
}

} // namespace
