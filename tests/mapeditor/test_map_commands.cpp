// The ten map commands run through the application's history, as the page and its panes run them.
#include "foundation/heap.h"
#include "foundation/string_table.h"
#include "history/workspace_history.h"
#include "mapeditor/add_map_layer_command.h"
#include "mapeditor/apply_brush_command.h"
#include "mapeditor/change_element_name_command.h"
#include "mapeditor/change_layer_size_command.h"
#include "mapeditor/clear_layer_portion_command.h"
#include "mapeditor/cut_layer_portion_command.h"
#include "mapeditor/delete_layer_column_command.h"
#include "mapeditor/delete_layer_line_command.h"
#include "mapeditor/insert_layer_column_command.h"
#include "mapeditor/insert_layer_line_command.h"
#include "mapeditor/layer_snapshot_history.h"
#include "mapeditor/map_brush.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_page_logic.h"
#include "mapeditor/map_selection.h"
#include "mapeditor/tile_map_registry.h"
#include "tests/mapeditor/map_test_support.h"

#include <functional>
#include <sstream>

namespace {

using Factory = std::function<CEditCommand*(CMapPage*)>;

// Runs commands through the global workspace history against a page object that keeps its tree
// items and notices where a test can read them. Layers, snapshots, brushes and the history are
// global, so a loop over cases has to reset whatever the next case would trip over. Cells appear
// as letters, '.' for an empty one, with '/' between lines.
class MapCommandTest : public MapModelTest
{
protected:
    void SetUp() override
    {
        MapModelTest::SetUp();
        GetWorkspaceHistory().RemoveAll();
        // Emptied as well as the history: snapshots are found by layer name, and the tests reuse
        // names such as L.
        g_layerSnapshotHistories.RemoveAll();
    }
    // Runs before the fixture's members are destroyed, so the history lets go of its commands
    // while page still exists.
    void TearDown() override
    {
        // The recorded commands point at this test's page.
        GetWorkspaceHistory().RemoveAll();
        g_layerSnapshotHistories.RemoveAll();
        MapModelTest::TearDown();
    }

    // Puts the layer straight into the registry: no history entry and no item in the page's tree.
    // A test that needs the item adds it with AddLayerItem. The layer takes its size from the
    // rows, since Resize is not called.
    CMapLayer* AddLayer(const char* name, const std::vector<std::string>& rows)
    {
        auto* layer = new CMapLayer();
        layer->SetName(name);
        FillLayer(*layer, rows);
        EXPECT_TRUE(AddMapLayer(layer, true));
        return layer;
    }
    CMapLayer* Layer(const char* name = "L") const { return FindMapLayer(name); }
    // An absent layer gives a text no grid can produce, so a script can expect its absence like
    // any other state.
    std::string LayerLabels(const char* name = "L") const
    {
        const CMapLayer* layer = FindMapLayer(name);
        return layer ? Labels(*layer) : "<missing>";
    }

    // Do through the history; a command that fails stays with its creator, who deletes it.
    int32_t Do(CEditCommand* command)
    {
        // On success the history keeps the command and may run it again, so the caller must not
        // delete the pointer any more.
        int32_t result = GetWorkspaceHistory().Do(command, 1);
        if (!result) delete command;
        return result;
    }
    // Paints cells directly, as a stroke of the map view does (the layer's starting point taken
    // before the first cell changes), then records the stroke.
    int32_t Paint(const std::vector<std::string>& rows, const char* name = "L")
    {
        EXPECT_TRUE(BeginLayerStroke(*Layer(name)));
        // FillLayer also gives the layer the size of the rows, so a stroke must be written in the
        // layer's current size or it would change the size too.
        FillLayer(*Layer(name), rows);
        // Made only after the cells are in place, because the constructor already takes the
        // snapshot of the layer. The test with the failing heap shows that this happens in the
        // constructor and not when the history runs the command.
        return Do(new CApplyBrushCommand(&page, name, 1));
    }
    // One step of a script (see UndoAndRedoGiveBackTheLayerAroundEachCommand): a failure when it
    // does not succeed, or when "noundo" / "noredo" finds something to do.
    ::testing::AssertionResult RunStep(const std::string& step);
    // The texts in the order they were reported, so that a test can compare the full list and
    // notice an extra message as well as an absent one.
    std::vector<std::string> MessageTexts() const
    {
        std::vector<std::string> texts;
        for (const UserMessage& message : messages.Messages()) texts.push_back(message.text);
        return texts;
    }

    // Commands keep a pointer to this page, so it must outlive the ones recorded in the history.
    CMapPageLogic page;
};

::testing::AssertionResult MapCommandTest::RunStep(const std::string& step)
{
    // The verb is read first, then a branch reads its own arguments inside its condition. A step
    // with too few or malformed arguments fails that condition, and as no other branch knows the
    // verb it ends at "unknown step" rather than running with zeros.
    std::istringstream in(step);
    std::string verb, name, other;
    in >> verb;
    int a = 0, b = 0, d = 0, e = 0;
    CEditHistory& history = GetWorkspaceHistory();
    int32_t result = 0;
    if (verb == "paint" && (in >> name >> other)) {
        std::vector<std::string> rows;
        std::istringstream split(other);
        for (std::string row; std::getline(split, row, '/');) rows.push_back(row);
        result = Paint(rows, name.c_str());
    } else if (verb == "undo" || verb == "redo") {
        result = verb == "undo" ? history.Undo() : history.Redo();
    } else if (verb == "noundo" || verb == "noredo") {
        const bool undo = verb == "noundo";
        // Both sides must agree: the history may not offer the step, and asking for it all the
        // same must return 0. The comparison turns that 0 into the 1 that counts as success below.
        if ((undo ? history.CanUndo() : history.CanRedo()) != 0) return ::testing::AssertionFailure() << "it is offered";
        result = (undo ? history.Undo() : history.Redo()) == 0;
    } else if (verb == "insertcol" && (in >> name >> a)) {
        result = Do(new CInsertLayerColumnCommand(&page, name, a, 1));
    } else if (verb == "insertline" && (in >> name >> a)) {
        result = Do(new CInsertLayerLineCommand(&page, name, a, 1));
    } else if (verb == "deletecol" && (in >> name >> a)) {
        result = Do(new CDeleteLayerColumnCommand(&page, name, a, 1));
    } else if (verb == "deleteline" && (in >> name >> a)) {
        result = Do(new CDeleteLayerLineCommand(&page, name, a, 1));
    } else if (verb == "resize" && (in >> name >> a >> b >> d)) {
        // The script gives width, height and anchor, while the constructor wants the anchor first.
        // The anchor names the part of the layer that stays in place: 0 is the top left, 4 the
        // centre and 8 the bottom right.
        result = Do(new CChangeLayerSizeCommand(&page, name, d, a, b, 1));
    } else if (verb == "clear" && (in >> name >> a >> b >> d >> e)) {
        result = Do(new CClearLayerPortionCommand(&page, name, a, b, d, e, 1));
    } else if (verb == "viewcut" && (in >> name >> a >> b >> d >> e)) {
        // As the map view cuts: a stroke begun, the cut, then the stroke recorded.
        if (!BeginLayerStroke(*Layer(name.c_str()))) return ::testing::AssertionFailure() << "no stroke";
        // A cut made this way leaves two entries in the history, the cut and the stroke, with the
        // same cells after each. The first undo therefore shows no change and the second brings
        // the cut cells back. The stroke is recorded only after a cut that worked.
        result = Do(new CCutLayerPortionCommand(&page, name, a, b, d, e, 1));
        if (result == 1) result = Do(new CApplyBrushCommand(&page, name, 1));
    } else if (verb == "rename" && (in >> name >> other)) {
        result = Do(new CChangeElementNameCommand(&page, CChangeElementNameCommand::kLayer, name, other, 1));
    } else if (verb == "add" && (in >> name >> a >> b)) {
        result = Do(new CAddMapLayerCommand(&page, name, a, b, 1));
    } else {
        return ::testing::AssertionFailure() << "unknown step";
    }
    if (result == 1) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the step gave " << result;
}

// ---------------------------------------------------------------------------------------------

TEST_F(MapCommandTest, EveryCommandCarriesItsDisplayName)
{
    struct Case
    {
        // Commands are made by a function when the case runs and not stored ready-made, since the
        // constructor looks at the state of the moment: the selection, and for a stroke the cells.
        Factory make;
        const char* name;
    };
    const Case cases[] = {
        {[](CMapPage* p) { return new CAddMapLayerCommand(p, "L", 1, 1, 1); }, "MapEditor : Add map layer"},
        {[](CMapPage* p) { return new CApplyBrushCommand(p, "L", 1); }, "MapEditor : Apply brush onto current map layer"},
        {[](CMapPage* p) { return new CChangeElementNameCommand(p, 0, "a", "b", 1); }, "MapEditor : Change element name"},
        {[](CMapPage* p) { return new CChangeLayerSizeCommand(p, "L", 0, 1, 1, 1); }, "MapEditor : Change layer size"},
        {[](CMapPage* p) { return new CClearLayerPortionCommand(p, "L", 0, 0, 1, 1, 1); }, "MapEditor : Clear layer portion"},
        {[](CMapPage* p) { return new CCutLayerPortionCommand(p, "L", 0, 0, 1, 1, 1); }, "MapEditor : Cut layer portion"},
        {[](CMapPage* p) { return new CDeleteLayerColumnCommand(p, "L", 0, 1); }, "MapEditor : Delete Column in layer"},
        {[](CMapPage* p) { return new CDeleteLayerLineCommand(p, "L", 0, 1); }, "MapEditor : Delete line in layer"},
        {[](CMapPage* p) { return new CInsertLayerColumnCommand(p, "L", 0, 1); }, "MapEditor : Insert new column in layer"},
        {[](CMapPage* p) { return new CInsertLayerLineCommand(p, "L", 0, 1); }, "MapEditor : Insert new line in layer"},
    };
    for (const Case& c : cases) {
        // Held here because the history never sees it. The test adds no layer called L: building a
        // command and asking its name must work without one.
        std::unique_ptr<CEditCommand> command(c.make(&page));
        EXPECT_EQ(c.name, command->GetName());
        EXPECT_EQ(1, command->CanUndo()) << c.name;
    }
}

// Each grid command on a small layer: what Execute leaves, and that Undo gives back the start and
// Redo the result again.
TEST_F(MapCommandTest, GridCommandsExecuteUndoAndRedo)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> start;
        Factory make;
        const char* after;
    };
    // An index outside the layer, such as 99, 7 or -1, inserts at the end. Rectangles stop before
    // right and bottom and are clipped: 2 1 6 5 on a 3 x 2 layer clears F alone. Growing 2 x 2 to
    // 4 x 3 around the centre adds two columns, one on each side, and one line, which goes below
    // because half of 1 rounds down to 0 above. Anchor 8 with size 1 x 1 keeps D.
    const Case cases[] = {
        {"insert column inside", {"AB", "CD"}, [](CMapPage* p) { return new CInsertLayerColumnCommand(p, "L", 1, 1); }, "A.B/C.D"},
        {"insert column past the end", {"AB", "CD"}, [](CMapPage* p) { return new CInsertLayerColumnCommand(p, "L", 99, 1); }, "AB./CD."},
        {"insert column at a negative index", {"AB"}, [](CMapPage* p) { return new CInsertLayerColumnCommand(p, "L", -1, 1); }, "AB."},
        {"insert line at the top", {"AB", "CD"}, [](CMapPage* p) { return new CInsertLayerLineCommand(p, "L", 0, 1); }, "../AB/CD"},
        {"insert line past the end", {"AB", "CD"}, [](CMapPage* p) { return new CInsertLayerLineCommand(p, "L", 7, 1); }, "AB/CD/.."},
        {"delete first column", {"ABC", "DEF"}, [](CMapPage* p) { return new CDeleteLayerColumnCommand(p, "L", 0, 1); }, "BC/EF"},
        {"delete last column", {"ABC", "DEF"}, [](CMapPage* p) { return new CDeleteLayerColumnCommand(p, "L", 2, 1); }, "AB/DE"},
        {"delete middle line", {"AB", "CD", "EF"}, [](CMapPage* p) { return new CDeleteLayerLineCommand(p, "L", 1, 1); }, "AB/EF"},
        {"clear inner block", {"ABCD", "EFGH", "IJKL"}, [](CMapPage* p) { return new CClearLayerPortionCommand(p, "L", 1, 0, 3, 2, 1); }, "A..D/E..H/IJKL"},
        {"clear block running off the layer", {"ABC", "DEF"}, [](CMapPage* p) { return new CClearLayerPortionCommand(p, "L", 2, 1, 6, 5, 1); }, "ABC/DE."},
        {"cut top-left block", {"ABC", "DEF"}, [](CMapPage* p) { return new CCutLayerPortionCommand(p, "L", 0, 0, 2, 2, 1); }, "..C/..F"},
        {"grow around the centre", {"AB", "CD"}, [](CMapPage* p) { return new CChangeLayerSizeCommand(p, "L", 4, 4, 3, 1); }, ".AB./.CD./...."},
        {"shrink to the bottom right", {"AB", "CD"}, [](CMapPage* p) { return new CChangeLayerSizeCommand(p, "L", 8, 1, 1, 1); }, "D"},
        {"grow from the top left", {"AB"}, [](CMapPage* p) { return new CChangeLayerSizeCommand(p, "L", 0, 3, 2, 1); }, "AB./..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveAllMapLayers();
        // Commands of the case before name the same layer L, so left in place they could be undone
        // against this case's cells.
        GetWorkspaceHistory().RemoveAll();
        std::string start;
        // Joins the rows the way Labels does, so that the state after Undo can be compared with
        // the start as text.
        for (const std::string& row : c.start) start += (start.empty() ? "" : "/") + row;
        AddLayer("L", c.start);
        ASSERT_EQ(1, Do(c.make(&page)));
        EXPECT_EQ(c.after, LayerLabels());
        ASSERT_EQ(1, GetWorkspaceHistory().Undo());
        EXPECT_EQ(start, LayerLabels());
        ASSERT_EQ(1, GetWorkspaceHistory().Redo());
        EXPECT_EQ(c.after, LayerLabels());
        // A command that works says nothing. The streamed text is evaluated only when the check
        // fails, so Last() is asked only when there is a message.
        EXPECT_TRUE(messages.Messages().empty()) << messages.Last().text;
    }
}

// Commands that cannot do their work return 0, record nothing and say only what is theirs to say.
TEST_F(MapCommandTest, FailingCommandsRecordNothing)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> start;
        Factory make;
        // The complete list: an empty one means that the command must fail without a word.
        std::vector<std::string> messages;
    };
    const std::string cantDeleteColumn = "ERROR : Can't delete column";
    const std::string cantDeleteLine = "ERROR : Can't delete line";
    const Case cases[] = {
        {"delete the only column", {"A", "B"}, [](CMapPage* p) { return new CDeleteLayerColumnCommand(p, "L", 0, 1); }, {cantDeleteColumn}},
        {"delete a column past the end", {"AB"}, [](CMapPage* p) { return new CDeleteLayerColumnCommand(p, "L", 5, 1); }, {cantDeleteColumn}},
        {"delete a negative column", {"AB"}, [](CMapPage* p) { return new CDeleteLayerColumnCommand(p, "L", -1, 1); }, {cantDeleteColumn}},
        {"delete the only line", {"AB"}, [](CMapPage* p) { return new CDeleteLayerLineCommand(p, "L", 0, 1); }, {cantDeleteLine}},
        {"delete a line that does not exist", {"AB"}, [](CMapPage* p) { return new CDeleteLayerLineCommand(p, "L", 3, 1); }, {}},
        {"insert into a missing layer", {"AB"}, [](CMapPage* p) { return new CInsertLayerLineCommand(p, "nope", 0, 1); }, {}},
        {"clear in a missing layer", {"AB"}, [](CMapPage* p) { return new CClearLayerPortionCommand(p, "nope", 0, 0, 1, 1, 1); }, {}},
        {"clear an empty rectangle", {"AB"}, [](CMapPage* p) { return new CClearLayerPortionCommand(p, "L", 1, 0, 1, 1, 1); }, {}},
        {"resize a missing layer", {"AB"}, [](CMapPage* p) { return new CChangeLayerSizeCommand(p, "nope", 0, 3, 3, 1); }, {}},
        {"paint a missing layer", {"AB"}, [](CMapPage* p) { return new CApplyBrushCommand(p, "nope", 1); }, {}},
        {"add a layer whose name exists", {"AB"}, [](CMapPage* p) { return new CAddMapLayerCommand(p, "L", 4, 4, 1); },
         {"ERROR : A Layer with this name already exist !"}},
        {"rename a layer onto an existing name", {"AB"}, [](CMapPage* p) { return new CChangeElementNameCommand(p, 0, "L", "M", 1); }, {}},
        {"rename a missing layer", {"AB"}, [](CMapPage* p) { return new CChangeElementNameCommand(p, 0, "X", "Y", 1); }, {}},
        {"rename an element of an unknown kind", {"AB"}, [](CMapPage* p) { return new CChangeElementNameCommand(p, 2, "L", "Y", 1); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveAllMapLayers();
        messages.Clear();
        AddLayer("L", c.start);
        // M supplies the taken name for the rename case and makes two layers, so the count below
        // would show an added layer as well as a lost one.
        AddLayer("M", {"Z"});
        const std::string before = LayerLabels();
        EXPECT_EQ(0, Do(c.make(&page)));
        // The history is not emptied between these cases, so a command wrongly recorded by one of
        // them stays and shows up here.
        EXPECT_EQ(0, GetWorkspaceHistory().Count());
        EXPECT_EQ(before, LayerLabels());
        EXPECT_EQ(2, GetMapLayerCount());
        EXPECT_EQ(c.messages, MessageTexts());
    }
}

// ---------------------------------------------------------------------------------------------
// Brush strokes and their snapshots

// Steps: "paint ROWS" paints and records a stroke, "undo", "redo", "insertline N", "deleteline N",
// "resize W H ANCHOR" and "clear L T R B" run through the history.
TEST_F(MapCommandTest, BrushStrokesUndoToWholeSnapshots)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> start;
        std::vector<std::string> steps;
        const char* expected;
    };
    const Case cases[] = {
        {"undoing the only stroke empties the layer, size kept", {"...", "..."}, {"paint AB./CD.", "undo"}, ".../..."},
        {"redo brings the stroke back", {"...", "..."}, {"paint AB./CD.", "undo", "redo"}, "AB./CD."},
        {"undo of the first stroke gives back what the layer held before it", {"XY", "ZW"}, {"paint AY/ZW", "undo"}, "XY/ZW"},
        {"undo goes back to the previous stroke", {"..", ".."}, {"paint A./..", "paint AB/..", "undo"}, "A./.."},
        {"a line inserted and undone between strokes",
         {"..", ".."},
         {"paint A./..", "paint AB/..", "insertline 0", "undo", "undo"},
         "A./.."},
        {"undoing a stroke after a size change keeps the new size",
         {"..", ".."},
         {"paint AB/CD", "resize 3 3 0", "paint ABE/CD./...", "undo"},
         "AB./CD./..."},
        {"undoing the size change after that brings the earlier size back",
         {"..", ".."},
         {"paint AB/CD", "resize 3 3 0", "paint ABE/CD./...", "undo", "undo"},
         "AB/CD"},
        {"redo brings the later size back",
         {"..", ".."},
         {"paint AB/CD", "resize 3 3 0", "paint ABE/CD./...", "undo", "redo"},
         "ABE/CD./..."},
        {"a new stroke drops the undone ones",
         {"..", ".."},
         {"paint A./..", "paint AB/..", "undo", "paint A./.C", "undo"},
         "A./.."},
        {"undo before the first stroke changes nothing more", {".."}, {"paint AB", "undo", "undo"}, ".."},
        {"a stroke after other commands undoes to what they left",
         {"AB", "CD"},
         {"paint AB/CD", "clear 0 0 1 1", "deleteline 1", "paint ZB", "undo"},
         ".B"},
        {"undoing those commands then gives back the layer before them",
         {"AB", "CD"},
         {"paint AB/CD", "clear 0 0 1 1", "deleteline 1", "paint ZB", "undo", "undo", "undo"},
         "AB/CD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GetWorkspaceHistory().RemoveAll();
        // Each case works on a layer called L, so snapshots kept from the case before would be
        // taken for those of this one.
        g_layerSnapshotHistories.RemoveAll();
        RemoveAllMapLayers();
        AddLayer("L", c.start);
        for (const std::string& step : c.steps) {
            SCOPED_TRACE(step);
            std::istringstream in(step);
            std::string verb;
            in >> verb;
            int a = 0, b = 0, d = 0, e = 0;
            if (verb == "paint") {
                std::string rows, row;
                in >> rows;
                std::vector<std::string> grid;
                std::istringstream split(rows);
                while (std::getline(split, row, '/')) grid.push_back(row);
                // A paint step names no layer here, unlike in RunStep, as the cases work on L
                // alone.
                ASSERT_EQ(1, Paint(grid));
            } else if (verb == "undo") {
                // The result is left unchecked because one case undoes once more than there are
                // strokes; that extra undo finds nothing to do, and the labels at the end show
                // that it changed nothing.
                GetWorkspaceHistory().Undo();
            } else if (verb == "redo") {
                GetWorkspaceHistory().Redo();
            } else if (verb == "insertline" && (in >> a)) {
                ASSERT_EQ(1, Do(new CInsertLayerLineCommand(&page, "L", a, 1)));
            } else if (verb == "deleteline" && (in >> a)) {
                ASSERT_EQ(1, Do(new CDeleteLayerLineCommand(&page, "L", a, 1)));
            } else if (verb == "resize" && (in >> a >> b >> d)) {
                ASSERT_EQ(1, Do(new CChangeLayerSizeCommand(&page, "L", d, a, b, 1)));
            } else if (verb == "clear" && (in >> a >> b >> d >> e)) {
                ASSERT_EQ(1, Do(new CClearLayerPortionCommand(&page, "L", a, b, d, e, 1)));
            } else {
                FAIL() << "unknown step";
            }
        }
        // Only the state after the last step is compared; the next test has an expectation for
        // each step.
        EXPECT_EQ(c.expected, LayerLabels());
    }
}

// Each step and what a layer shows after it ("<missing>" when there is no such layer): every undo
// gives back the layer as it was before its command and every redo as it was after it, whatever
// other commands ran between the strokes. Steps: "paint LAYER ROWS", "insertcol|insertline|
// deletecol|deleteline LAYER N", "resize LAYER W H ANCHOR", "clear LAYER L T R B", "viewcut LAYER
// L T R B" (a cut and the stroke the map view records after it), "rename FROM TO", "add LAYER W H",
// "undo", "redo", and "noundo" / "noredo" for an undo or redo that must find nothing to do.
TEST_F(MapCommandTest, UndoAndRedoGiveBackTheLayerAroundEachCommand)
{
    struct Step
    {
        const char* action;
        // The layer looked at after the step, which need not be the one the action names: after a
        // rename or an undone add it can be the other name that tells.
        const char* layer;
        const char* shows;
    };
    struct Case
    {
        const char* what;
        std::vector<std::string> start;
        std::vector<Step> steps;
    };
    // Some steps change nothing visible. After viewcut the first undo still shows .B/.Z, as it
    // takes back only the stroke; the second returns AB/CZ. In the rename case a new layer takes
    // the old name L, so undoing has to remove that one before K can be called L again. Painting K
    // after a single redo discards the redo of the add and of its stroke, hence the noredo.
    const Case cases[] = {
        {"three strokes, a column inserted before them, one more stroke",
         {"..."},
         {{"paint L A..", "L", "A.."}, {"paint L AB.", "L", "AB."}, {"paint L ABC", "L", "ABC"},
          {"insertcol L 0", "L", ".ABC"}, {"paint L ZABC", "L", "ZABC"},
          {"undo", "L", ".ABC"}, {"undo", "L", "ABC"}, {"undo", "L", "AB."}, {"undo", "L", "A.."},
          {"undo", "L", "..."}, {"noundo", "L", "..."},
          {"redo", "L", "A.."}, {"redo", "L", "AB."}, {"redo", "L", "ABC"}, {"redo", "L", ".ABC"},
          {"redo", "L", "ZABC"}, {"noredo", "L", "ZABC"}}},
        {"a one-cell layer: the first stroke undoes through the column inserted after it",
         {"."},
         {{"paint L A", "L", "A"}, {"insertcol L 0", "L", ".A"}, {"paint L ZA", "L", "ZA"},
          {"undo", "L", ".A"}, {"undo", "L", "A"}, {"undo", "L", "."}, {"noundo", "L", "."},
          {"redo", "L", "A"}, {"redo", "L", ".A"}, {"redo", "L", "ZA"}, {"noredo", "L", "ZA"}}},
        {"a deleted column and line are undone and redone between strokes",
         {"..", ".."},
         {{"paint L AB/CD", "L", "AB/CD"}, {"deletecol L 0", "L", "B/D"}, {"deleteline L 1", "L", "B"},
          {"paint L Z", "L", "Z"},
          {"undo", "L", "B"}, {"undo", "L", "B/D"}, {"undo", "L", "AB/CD"}, {"undo", "L", "../.."},
          {"redo", "L", "AB/CD"}, {"redo", "L", "B/D"}, {"redo", "L", "B"}, {"redo", "L", "Z"}}},
        {"a stroke after a size change and a clear undoes to what they left",
         {"AB"},
         {{"resize L 3 2 8", "L", ".../.AB"}, {"clear L 2 1 3 2", "L", ".../.A."}, {"paint L Z../.A.", "L", "Z../.A."},
          {"undo", "L", ".../.A."}, {"undo", "L", ".../.AB"}, {"undo", "L", "AB"},
          {"redo", "L", ".../.AB"}, {"redo", "L", ".../.A."}, {"redo", "L", "Z../.A."}}},
        {"a cut as the map view records it: the stroke after it undoes to the cut layer",
         {"AB", "CD"},
         {{"paint L AB/CZ", "L", "AB/CZ"}, {"viewcut L 0 0 1 2", "L", ".B/.Z"},
          {"undo", "L", ".B/.Z"}, {"undo", "L", "AB/CZ"}, {"undo", "L", "AB/CD"},
          {"redo", "L", "AB/CZ"}, {"redo", "L", ".B/.Z"}, {"redo", "L", ".B/.Z"}, {"noredo", "L", ".B/.Z"}}},
        {"a layer renamed, a new layer of its old name painted, all undone and redone",
         {"XY"},
         {{"rename L K", "K", "XY"}, {"add L 2 1", "L", ".."}, {"paint L CD", "L", "CD"},
          {"undo", "L", ".."}, {"undo", "L", "<missing>"}, {"undo", "L", "XY"}, {"noundo", "K", "<missing>"},
          {"redo", "K", "XY"}, {"redo", "L", ".."}, {"redo", "L", "CD"}, {"noredo", "K", "XY"},
          {"undo", "L", ".."}, {"undo", "L", "<missing>"}, {"undo", "L", "XY"}, {"redo", "K", "XY"},
          {"paint K QY", "K", "QY"}, {"noredo", "K", "QY"}, {"undo", "K", "XY"}, {"undo", "L", "XY"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GetWorkspaceHistory().RemoveAll();
        g_layerSnapshotHistories.RemoveAll();
        RemoveAllMapLayers();
        AddLayer("L", c.start);
        // AddLayer touches the registry alone, so the page's tree gets its item here; a rename
        // changes that item along with the layer.
        page.AddLayerItem("L");
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.action);
            // Cleared before each step, so that a message is blamed on the step that caused it.
            messages.Clear();
            const ::testing::AssertionResult ran = RunStep(step.action);
            EXPECT_TRUE(ran);
            // Later steps build on this one, so the rest of the script is dropped. The next case
            // still runs, which a fatal assertion would prevent.
            if (!ran) break;
            EXPECT_EQ(step.shows, LayerLabels(step.layer));
            EXPECT_TRUE(messages.Messages().empty()) << messages.Last().text;
        }
    }
}

TEST_F(MapCommandTest, EachPaintedLayerKeepsItsOwnSnapshots)
{
    AddLayer("L", {"..", ".."});
    AddLayer("M", {"..", ".."});
    ASSERT_EQ(1, Paint({"A.", ".."}, "L"));
    ASSERT_EQ(1, Paint({"B.", ".."}, "M"));
    ASSERT_EQ(1, Paint({"AC", ".."}, "L"));
    ASSERT_EQ(2u, g_layerSnapshotHistories.Count());
    ASSERT_NE(nullptr, FindLayerSnapshotHistory("L"));
    // A painted layer has a history of its own, and only recorded strokes count: two for L, one
    // for M. The starting point taken before the first stroke is not among them.
    EXPECT_EQ(2, FindLayerSnapshotHistory("L")->GetCount());
    EXPECT_EQ(1, FindLayerSnapshotHistory("M")->GetCount());

    // The workspace history runs across layers, latest first: AC on L goes, then B on M. L's first
    // stroke stays, because M's undo must not reach into L's snapshots.
    GetWorkspaceHistory().Undo(); // L's second stroke
    GetWorkspaceHistory().Undo(); // M's only stroke
    EXPECT_EQ("A./..", LayerLabels("L"));
    EXPECT_EQ("../..", LayerLabels("M"));
}

TEST_F(MapCommandTest, ResettingTheHistoryForgetsEverySnapshot)
{
    AddLayer("L", {".."});
    AddLayer("M", {".."});
    ASSERT_EQ(1, Paint({"A."}, "L"));
    ASSERT_EQ(1, Paint({"B."}, "M"));
    // Reset has to empty the snapshot histories by itself; nothing else in this test does so.
    GetWorkspaceHistory().Reset();
    EXPECT_EQ(0u, g_layerSnapshotHistories.Count());
    // A stroke afterwards starts a new history from what the layer holds now: undoing it never
    // takes away what was painted before the reset.
    ASSERT_EQ(1, Paint({"AB"}, "L"));
    GetWorkspaceHistory().Undo();
    EXPECT_EQ("A.", LayerLabels("L"));
}

// Snapshots are found by the layer's name, so they follow a rename; snapshots left under a name by
// a layer that is gone never reach a layer that takes the name later.
TEST_F(MapCommandTest, SnapshotsFollowTheLayersName)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> steps;
        const char* layer;
        const char* expected;
    };
    // In the third case N has held .. and CD before it goes, then L with XY takes its name; the
    // stroke AD must undo to XY and to neither of those. In the fourth, N comes back three cells
    // wide, and its undo must give three empty cells, not the two of the earlier N.
    const Case cases[] = {
        {"a renamed layer's stroke undoes to its cells", {"paint L AB", "rename L K", "paint K CD", "undo"}, "K", "AB"},
        {"undo through the rename", {"paint L AB", "rename L K", "undo", "undo"}, "L", "XY"},
        {"a layer renamed into a gone layer's name",
         {"add N 2", "paint N CD", "undo", "undo", "rename L N", "paint N AD", "undo"},
         "N",
         "XY"},
        {"a layer added again under a gone layer's name starts empty, in its own size",
         {"add N 2", "paint N CD", "undo", "undo", "add N 3", "paint N .D.", "undo"},
         "N",
         "..."},
        {"redoing an add and its stroke", {"add N 2", "paint N CD", "undo", "undo", "redo", "redo"}, "N", "CD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GetWorkspaceHistory().RemoveAll();
        g_layerSnapshotHistories.RemoveAll();
        RemoveAllMapLayers();
        AddLayer("L", {"XY"});
        for (const std::string& step : c.steps) {
            SCOPED_TRACE(step);
            std::istringstream in(step);
            std::string verb, a, b;
            in >> verb >> a >> b;
            if (verb == "paint") {
                // One row is enough, as the layers here are one line high; the add step makes them
                // so too, reading only a width from the script.
                ASSERT_EQ(1, Paint({b}, a.c_str()));
            } else if (verb == "rename") {
                ASSERT_EQ(1, Do(new CChangeElementNameCommand(&page, CChangeElementNameCommand::kLayer, a, b, 1)));
            } else if (verb == "add") {
                ASSERT_EQ(1, Do(new CAddMapLayerCommand(&page, a, std::stoi(b), 1, 1)));
            } else if (verb == "undo") {
                // Checked here, unlike in the test of whole snapshots, since these scripts never
                // undo more than they did.
                ASSERT_EQ(1, GetWorkspaceHistory().Undo());
            } else if (verb == "redo") {
                ASSERT_EQ(1, GetWorkspaceHistory().Redo());
            }
        }
        EXPECT_EQ(c.expected, LayerLabels(c.layer));
    }
}

// A stroke whose snapshot cannot be kept is reported and not recorded: its cells stay, the next
// stroke's undo takes them away with its own, and every other stroke still undoes to its neighbour.
TEST_F(MapCommandTest, AStrokeWhoseSnapshotCannotBeKeptIsReportedAndNotRecorded)
{
    AddLayer("L", {"...", "..."});
    ASSERT_EQ(1, Paint({"A..", "..."}));
    // These are the steps of Paint taken one by one, so that the heap fails only while the command
    // is being made and not while the layer is filled.
    ASSERT_TRUE(BeginLayerStroke(*Layer()));
    FillLayer(*Layer(), {"AB.", "..."});
    messages.Clear();
    // With 0 the next allocation from this heap fails, and -1 ends the failing. The command object
    // itself still comes into being, so the failure hits its snapshot alone.
    QmHeapFailAfter(0); // the snapshot's table of lines
    auto* unkept = new CApplyBrushCommand(&page, "L", 1);
    QmHeapFailAfter(-1);
    EXPECT_EQ((std::vector<std::string>{"ERROR : Not enough memory"}), MessageTexts());
    // The message came from the constructor, before the history was asked. Doing the command must
    // still return 0, so that no entry stands for a stroke that has nothing to restore.
    EXPECT_EQ(0, Do(unkept));
    EXPECT_EQ(1, GetWorkspaceHistory().Count());
    EXPECT_EQ("AB./...", LayerLabels());

    // This stroke starts from AB., whose B was never recorded. Its undo goes back to the last
    // snapshot kept, A.., so B and C vanish together, and the second redo below brings both back
    // with ABC.
    ASSERT_EQ(1, Paint({"ABC", "..."}));
    ASSERT_EQ(1, GetWorkspaceHistory().Undo());
    EXPECT_EQ("A../...", LayerLabels());
    ASSERT_EQ(1, GetWorkspaceHistory().Undo());
    EXPECT_EQ(".../...", LayerLabels());
    ASSERT_EQ(1, GetWorkspaceHistory().Redo());
    ASSERT_EQ(1, GetWorkspaceHistory().Redo());
    EXPECT_EQ("ABC/...", LayerLabels());
}

// ---------------------------------------------------------------------------------------------
// Cut and the brush

TEST_F(MapCommandTest, CutFillsTheBrushAndUndoLeavesNoBrush)
{
    AddLayer("L", {"ABC", "DEF", "GHI"});
    // With no brush selected the cut takes the first one and makes it current, which is why the
    // address is compared below.
    ASSERT_EQ(nullptr, g_currentBrush);
    ASSERT_EQ(1, Do(new CCutLayerPortionCommand(&page, "L", 1, 1, 3, 3, 1)));
    ASSERT_EQ(&g_brushes[0], g_currentBrush);
    EXPECT_EQ("EF/HI", Labels(*g_currentBrush));
    EXPECT_EQ("ABC/D../G..", LayerLabels());

    ASSERT_EQ(1, GetWorkspaceHistory().Undo());
    EXPECT_EQ("ABC/DEF/GHI", LayerLabels());
    EXPECT_EQ(nullptr, g_currentBrush);
    // Undo empties the brush itself as well as dropping the selection, so no stale block is left
    // to paint with.
    EXPECT_EQ(0, g_brushes[0].GetWidth());

    ASSERT_EQ(1, GetWorkspaceHistory().Redo());
    ASSERT_NE(nullptr, g_currentBrush);
    EXPECT_EQ("EF/HI", Labels(*g_currentBrush));
}

TEST_F(MapCommandTest, CutIntoTheCurrentBrushReplacesWhatItHeld)
{
    AddLayer("L", {"AB", "CD"});
    // A brush that is already selected receives the cut. Its 3 x 1 content is replaced, size
    // included, by the 2 x 1 block CD.
    SelectBrush(0);
    FillLayer(*g_currentBrush, {"XYZ"});
    ASSERT_EQ(1, Do(new CCutLayerPortionCommand(&page, "L", 0, 1, 2, 2, 1)));
    EXPECT_EQ("CD", Labels(*g_currentBrush));
}

// ---------------------------------------------------------------------------------------------
// Layers, names and the page

TEST_F(MapCommandTest, AddingALayerListsAndSelectsItAndUndoTakesItAway)
{
    // First is registered without a tree item, which is why the tree lists only Second below and
    // is empty after the undo.
    AddLayer("First", {"A"});
    ASSERT_EQ(1, Do(new CAddMapLayerCommand(&page, "Second", 5, 3, 1)));
    CMapLayer* added = FindMapLayer("Second");
    ASSERT_NE(nullptr, added);
    EXPECT_EQ("...../...../.....", Labels(*added));
    EXPECT_EQ(added, g_activeLayer);
    EXPECT_EQ(kMapElementLayer, g_currentElementKind);
    EXPECT_EQ((std::vector<std::string>{"Second"}), page.TreeItems(MapTree::AvailableLayers));
    // The number after a notice is a layer index: Second follows First and so gets 1, while -1
    // stands for a layer not found in the registry.
    const std::vector<MapNoticeRecord> expected = {
        {WM_MAP_LAYER_CHANGED, -1, 0, false, {}, {}}, // posted before the layer is registered
        {WM_MAP_LAYER_SELECTED, 1, 0, false, {}, {}},
    };
    EXPECT_EQ(expected, page.RecordedNotices());

    page.ClearRecordedNotices();
    ASSERT_EQ(1, GetWorkspaceHistory().Undo());
    EXPECT_EQ(nullptr, FindMapLayer("Second"));
    EXPECT_EQ(1, GetMapLayerCount());
    EXPECT_TRUE(page.TreeItems(MapTree::AvailableLayers).empty());
    // The selection falls back to a layer that is still registered, here First at index 0, and the
    // notice carries that index.
    EXPECT_EQ(GetMapLayer(0), g_activeLayer);
    EXPECT_EQ((std::vector<MapNoticeRecord>{{WM_MAP_LAYER_SELECTED, 0, 0, false, {}, {}}}), page.RecordedNotices());

    ASSERT_EQ(1, GetWorkspaceHistory().Redo());
    // Looked up again by name, as the pointer in added need not be the layer registered now.
    ASSERT_NE(nullptr, FindMapLayer("Second"));
    EXPECT_EQ(5, FindMapLayer("Second")->GetWidth());
}

TEST_F(MapCommandTest, UndoingTheOnlyLayerLeavesNothingSelected)
{
    ASSERT_EQ(1, Do(new CAddMapLayerCommand(&page, "Only", 2, 2, 1)));
    ASSERT_EQ(1, GetWorkspaceHistory().Undo());
    EXPECT_EQ(0, GetMapLayerCount());
    // With no layer to fall back on, both the pointer and the kind are cleared, and the notice
    // carries -1 as the index.
    EXPECT_EQ(nullptr, g_activeLayer);
    EXPECT_EQ(kMapElementNone, g_currentElementKind);
    EXPECT_EQ(-1, page.RecordedNotices().back().wParam);
}

TEST_F(MapCommandTest, UndoOfAnAddedLayerFailsWhenItsTreeItemIsGone)
{
    ASSERT_EQ(1, Do(new CAddMapLayerCommand(&page, "Lost", 2, 2, 1)));
    // With the item taken away behind the command's back, Undo cannot take the layer out of both
    // the registry and the tree, and must report 0 rather than success.
    ASSERT_TRUE(page.RemoveLayerItem("Lost"));
    EXPECT_EQ(0, GetWorkspaceHistory().Undo());
}

TEST_F(MapCommandTest, RenamingChangesTheElementItsTreeItemAndTellsThePanes)
{
    struct Case
    {
        int32_t kind;
        int32_t notice;
        MapTree tree;
    };
    for (const Case& c : {Case{CChangeElementNameCommand::kLayer, WM_MAP_LAYER_NAME_CHANGED, MapTree::AvailableLayers},
                          Case{CChangeElementNameCommand::kMap, WM_MAP_MAP_NAME_CHANGED, MapTree::AvailableMaps}}) {
        SCOPED_TRACE(c.kind);
        GetWorkspaceHistory().RemoveAll();
        RemoveAllMapLayers();
        RemoveAllTileMaps();
        // A page made for each round starts with empty trees, so the item lists below hold just
        // these two names.
        CMapPageLogic fresh;
        // Old comes second, so the index expected in the notices is 1 and cannot be mistaken for a
        // default 0.
        for (const char* name : {"Other", "Old"}) {
            if (c.kind == CChangeElementNameCommand::kLayer) {
                AddLayer(name, {"A"});
                // CreateNewMap lists a map in the tree itself, while a layer from AddLayer needs
                // its item added.
                fresh.AddLayerItem(name);
            } else {
                ASSERT_NE(nullptr, fresh.CreateNewMap(std::string(name)));
            }
        }
        fresh.ClearRecordedNotices();
        auto nameAt = [&](int32_t index) -> std::string {
            return c.kind == CChangeElementNameCommand::kLayer ? GetMapLayer(index)->GetName() : GetTileMap(index)->GetName();
        };

        ASSERT_EQ(1, Do(new CChangeElementNameCommand(&fresh, c.kind, "Old", "New", 1)));
        EXPECT_EQ("New", nameAt(1));
        EXPECT_EQ((std::vector<std::string>{"Other", "New"}), fresh.TreeItems(c.tree));
        ASSERT_FALSE(fresh.RecordedNotices().empty());
        // The notice carries the index, then the name before and the name after. Undo sends the
        // same notice with the names exchanged, so a pane can follow in either direction.
        EXPECT_EQ((MapNoticeRecord{c.notice, 1, 0, true, "Old", "New"}), fresh.RecordedNotices().back());

        ASSERT_EQ(1, GetWorkspaceHistory().Undo());
        EXPECT_EQ("Old", nameAt(1));
        EXPECT_EQ((std::vector<std::string>{"Other", "Old"}), fresh.TreeItems(c.tree));
        EXPECT_EQ((MapNoticeRecord{c.notice, 1, 0, true, "New", "Old"}), fresh.RecordedNotices().back());
        // The page fresh is destroyed at the end of the round, and the commands in the history
        // hold a pointer to it.
        GetWorkspaceHistory().RemoveAll();
    }
}

// Whatever was selected when a command was made is selected again when it runs, undoes and redoes.
TEST_F(MapCommandTest, CommandsSelectAgainWhatWasSelectedWhenTheyWereMade)
{
    struct Case
    {
        const char* what;
        Factory make;
    };
    const Case cases[] = {
        {"insert column", [](CMapPage* p) { return new CInsertLayerColumnCommand(p, "L", 0, 1); }},
        {"insert line", [](CMapPage* p) { return new CInsertLayerLineCommand(p, "L", 0, 1); }},
        {"delete column", [](CMapPage* p) { return new CDeleteLayerColumnCommand(p, "L", 0, 1); }},
        {"delete line", [](CMapPage* p) { return new CDeleteLayerLineCommand(p, "L", 0, 1); }},
        {"clear", [](CMapPage* p) { return new CClearLayerPortionCommand(p, "L", 0, 0, 1, 1, 1); }},
        {"cut", [](CMapPage* p) { return new CCutLayerPortionCommand(p, "L", 0, 0, 1, 1, 1); }},
        {"resize", [](CMapPage* p) { return new CChangeLayerSizeCommand(p, "L", 0, 3, 3, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GetWorkspaceHistory().RemoveAll();
        RemoveAllMapLayers();
        RemoveAllTileMaps();
        AddLayer("L", {"AB", "CD"});
        ASSERT_NE(nullptr, page.CreateNewMap(std::string("Map")));
        ASSERT_NE(nullptr, page.CreateNewMap(std::string("Chosen")));
        page.SelectMap(1);
        // The constructor remembers the selection, here the map at index 1, so the command must be
        // made before SelectLayer moves the selection away.
        CEditCommand* command = c.make(&page);
        page.SelectLayer(0); // the user moves on before the command runs
        ASSERT_EQ(1, Do(command));
        EXPECT_EQ(kMapElementMap, g_currentElementKind);
        EXPECT_EQ(GetTileMap(1), g_currentMap);

        // Moved away once more, so that Undo has to restore the selection itself and does not find
        // it as Execute left it.
        page.SelectLayer(0);
        ASSERT_EQ(1, GetWorkspaceHistory().Undo());
        EXPECT_EQ(kMapElementMap, g_currentElementKind);
        EXPECT_EQ((MapNoticeRecord{WM_MAP_MAP_SELECTED, 1, 0, false, {}, {}}), page.RecordedNotices().back());
    }
}

TEST_F(MapCommandTest, SizeChangesTellThePanesWhichLayerChanged)
{
    // K takes index 0, so a notice has to carry 1 to name L.
    AddLayer("K", {"A"});
    AddLayer("L", {"AB", "CD"});
    const std::pair<const char*, Factory> cases[] = {
        {"insert column", [](CMapPage* p) { return new CInsertLayerColumnCommand(p, "L", 0, 1); }},
        {"delete line", [](CMapPage* p) { return new CDeleteLayerLineCommand(p, "L", 0, 1); }},
        {"resize", [](CMapPage* p) { return new CChangeLayerSizeCommand(p, "L", 0, 3, 3, 1); }},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        page.ClearRecordedNotices();
        ASSERT_EQ(1, Do(make(&page)));
        ASSERT_FALSE(page.RecordedNotices().empty());
        // The size change must be told first, ahead of other notices the command may send.
        EXPECT_EQ((MapNoticeRecord{WM_MAP_LAYER_CHANGED, 1, 0, false, {}, {}}), page.RecordedNotices().front());
        page.ClearRecordedNotices();
        // This also puts L back to AB/CD for the next case, as the loop does not rebuild it.
        ASSERT_EQ(1, GetWorkspaceHistory().Undo());
        EXPECT_EQ((MapNoticeRecord{WM_MAP_LAYER_CHANGED, 1, 0, false, {}, {}}), page.RecordedNotices().front());
    }
}

TEST_F(MapCommandTest, UndoAfterTheLayerWentAwayFails)
{
    const std::pair<const char*, Factory> cases[] = {
        {"insert column", [](CMapPage* p) { return new CInsertLayerColumnCommand(p, "L", 0, 1); }},
        {"delete column", [](CMapPage* p) { return new CDeleteLayerColumnCommand(p, "L", 0, 1); }},
        {"clear", [](CMapPage* p) { return new CClearLayerPortionCommand(p, "L", 0, 0, 1, 1, 1); }},
        {"resize", [](CMapPage* p) { return new CChangeLayerSizeCommand(p, "L", 0, 3, 3, 1); }},
        {"stroke", [](CMapPage* p) { return new CApplyBrushCommand(p, "L", 1); }},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        GetWorkspaceHistory().RemoveAll();
        g_layerSnapshotHistories.RemoveAll();
        RemoveAllMapLayers();
        AddLayer("L", {"AB", "CD"});
        ASSERT_EQ(1, Do(make(&page)));
        // Removed from the registry directly, so the history knows nothing of it and still offers
        // the undo, which must then return 0.
        ASSERT_TRUE(RemoveMapLayer(Layer()));
        EXPECT_EQ(0, GetWorkspaceHistory().Undo());
        EXPECT_EQ(1, GetWorkspaceHistory().CanUndo()); // the cursor did not move
    }
}

TEST_F(MapCommandTest, ReleasingUndoDataMakesUndoFail)
{
    // These commands take cells away or change the layer's size, so their Undo depends on
    // something kept from before Execute.
    const std::pair<const char*, Factory> cases[] = {
        {"delete column", [](CMapPage* p) { return new CDeleteLayerColumnCommand(p, "L", 0, 1); }},
        {"delete line", [](CMapPage* p) { return new CDeleteLayerLineCommand(p, "L", 0, 1); }},
        {"clear", [](CMapPage* p) { return new CClearLayerPortionCommand(p, "L", 0, 0, 1, 1, 1); }},
        {"resize", [](CMapPage* p) { return new CChangeLayerSizeCommand(p, "L", 0, 3, 3, 1); }},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        RemoveAllMapLayers();
        AddLayer("L", {"AB", "CD"});
        // Run directly and not through the history, since the test has to reach the command after
        // Execute to release its data.
        std::unique_ptr<CEditCommand> command(make(&page));
        ASSERT_EQ(1, command->Execute());
        command->ReleaseUndoData();
        // With its data gone, Undo must answer 0 and not claim to have given the layer back.
        EXPECT_EQ(0, command->Undo());
    }
}

} // namespace
