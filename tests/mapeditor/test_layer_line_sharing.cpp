// Layers share their unchanged lines with their undo snapshots: what undo and redo restore, what a
// snapshot holds after the layer is painted again, and how many lines stay in memory, counted as
// live line blocks.
#include "foundation/heap.h"
#include "history/edit_history.h"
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
#include "mapeditor/layer_snapshot.h"
#include "mapeditor/layer_snapshot_history.h"
#include "mapeditor/map_brush.h"
#include "mapeditor/map_layer_line.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_page_logic.h"
#include "tests/mapeditor/map_test_support.h"

#include <functional>
#include <random>
#include <sstream>

namespace {

CMapCell Label(char c)
{
    return c == '.' ? CMapCell::Empty() : CMapCell::Block(1, 0, uint32_t(c));
}

// The cells of a layer or a snapshot, line by line, for comparing states.
struct Grid
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<CMapCell> cells;
    bool operator==(const Grid&) const = default;
};

template <typename Lines>
Grid GridOf(const Lines& source)
{
    Grid grid{source.GetWidth(), source.GetHeight(), {}};
    for (int32_t l = 0; l < grid.height; ++l)
        grid.cells.insert(grid.cells.end(), source.GetLine(l), source.GetLine(l) + grid.width);
    return grid;
}

int64_t LiveLines()
{
    return int64_t(CMapLayerLine::GetLiveCount());
}

class LineSharingTest : public MapModelTest
{
protected:
    void SetUp() override
    {
        MapModelTest::SetUp();
        g_layerSnapshotHistories.RemoveAll();
    }
    void TearDown() override
    {
        history.reset();
        g_layerSnapshotHistories.RemoveAll();
        MapModelTest::TearDown();
    }

    CMapLayer* AddLayer(const char* name, const std::vector<std::string>& rows)
    {
        auto* layer = new CMapLayer();
        layer->SetName(name);
        FillLayer(*layer, rows);
        EXPECT_TRUE(AddMapLayer(layer, true));
        return layer;
    }
    std::string LayerLabels(const std::string& name) const
    {
        const CMapLayer* layer = FindMapLayer(name.c_str());
        return layer ? Labels(*layer) : "<missing>";
    }
    int32_t Do(CEditCommand* command)
    {
        const int32_t result = history->Do(command, 1);
        if (!result) delete command;
        return result;
    }
    // A stroke as the map view paints one: the starting point first, then the cells, then the record.
    int32_t Paint(const std::string& layerName, const std::vector<std::tuple<int32_t, int32_t, char>>& cells)
    {
        CMapLayer* layer = FindMapLayer(layerName.c_str());
        if (!layer || !BeginLayerStroke(*layer)) return 0;
        for (const auto& [column, line, label] : cells) layer->SetCell(column, line, Label(label));
        return Do(new CApplyBrushCommand(&page, layerName, 1));
    }

    // Runs one step of a script: "paint LAYER C L X [C L X ...]", "begin LAYER" (a stroke begun
    // and never recorded), "unrecorded LAYER C L X" (a stroke executed without being recorded, its
    // command then deleted), "undo", "redo", "reset",
    // "insertline|deleteline|insertcol|deletecol LAYER N", "resize LAYER W H ANCHOR",
    // "clear|cut LAYER LEFT TOP RIGHT BOTTOM", "rename FROM TO", "add LAYER W H" and "touch" (a
    // command on the scratch layer N that holds no undo data, to push others out of the history).
    void Run(const std::string& step)
    {
        std::istringstream in(step);
        std::string verb, name, other;
        in >> verb;
        int32_t a = 0, b = 0, c = 0, d = 0;
        if (verb == "paint") {
            in >> name;
            std::vector<std::tuple<int32_t, int32_t, char>> cells;
            char label = 0;
            while (in >> a >> b >> label) cells.emplace_back(a, b, label);
            ASSERT_EQ(1, Paint(name, cells));
        } else if (char mark = 0; verb == "unrecorded" && (in >> name >> a >> b >> mark)) {
            CMapLayer* layer = FindMapLayer(name.c_str());
            ASSERT_TRUE(BeginLayerStroke(*layer));
            layer->SetCell(a, b, Label(mark));
            auto command = std::make_unique<CApplyBrushCommand>(&page, name, 1);
            ASSERT_EQ(1, history->Do(command.get(), 0));
        } else if (verb == "begin" && (in >> name)) {
            ASSERT_TRUE(BeginLayerStroke(*FindMapLayer(name.c_str())));
        } else if (verb == "undo") {
            ASSERT_EQ(1, history->Undo());
        } else if (verb == "redo") {
            ASSERT_EQ(1, history->Redo());
        } else if (verb == "reset") {
            history->Reset();
        } else if (verb == "touch") {
            ASSERT_EQ(1, Do(new CInsertLayerColumnCommand(&page, "N", 99, 1)));
        } else if (verb == "insertline" && (in >> name >> a)) {
            ASSERT_EQ(1, Do(new CInsertLayerLineCommand(&page, name, a, 1)));
        } else if (verb == "deleteline" && (in >> name >> a)) {
            ASSERT_EQ(1, Do(new CDeleteLayerLineCommand(&page, name, a, 1)));
        } else if (verb == "insertcol" && (in >> name >> a)) {
            ASSERT_EQ(1, Do(new CInsertLayerColumnCommand(&page, name, a, 1)));
        } else if (verb == "deletecol" && (in >> name >> a)) {
            ASSERT_EQ(1, Do(new CDeleteLayerColumnCommand(&page, name, a, 1)));
        } else if (verb == "resize" && (in >> name >> a >> b >> c)) {
            ASSERT_EQ(1, Do(new CChangeLayerSizeCommand(&page, name, c, a, b, 1)));
        } else if (verb == "clear" && (in >> name >> a >> b >> c >> d)) {
            ASSERT_EQ(1, Do(new CClearLayerPortionCommand(&page, name, a, b, c, d, 1)));
        } else if (verb == "cut" && (in >> name >> a >> b >> c >> d)) {
            ASSERT_EQ(1, Do(new CCutLayerPortionCommand(&page, name, a, b, c, d, 1)));
        } else if (verb == "rename" && (in >> name >> other)) {
            ASSERT_EQ(1, Do(new CChangeElementNameCommand(&page, CChangeElementNameCommand::kLayer, name, other, 1)));
        } else if (verb == "add" && (in >> name >> a >> b)) {
            ASSERT_EQ(1, Do(new CAddMapLayerCommand(&page, name, a, b, 1)));
        } else {
            FAIL() << "unknown step";
        }
    }

    // Runs edit on a layer whose lines a snapshot shares, with the heap failing after successes
    // allocations, and checks that a refused edit changed nothing.
    void CheckFailedEdit(const std::function<bool(CMapLayer&)>& edit, long successes);

    std::unique_ptr<CEditHistory> history;
    CMapPageLogic page;
};

// Layers L (4 x 3: ABCD/EFGH/IJKL), M (MN) and N (O): five lines to start with. Every state the
// script leaves is what the layer shows, and the lines in memory are the layers' own plus what the
// commands still in the history can restore.
TEST_F(LineSharingTest, UndoAndRedoRestoreTheCellsAndKeepOnlyTheLinesCommandsCanReach)
{
    struct Case
    {
        const char* what;
        int32_t capacity;
        std::vector<std::string> steps;
        const char* layer;
        const char* cells;
        int64_t lines;
    };
    const Case cases[] = {
        // strokes
        {"a stroke keeps the one line it changed", 10, {"paint L 0 0 Z"}, "L", "ZBCD/EFGH/IJKL", 6},
        {"a stroke over two lines keeps both", 10, {"paint L 1 1 Y 1 2 Y"}, "L", "ABCD/EYGH/IYKL", 7},
        {"a stroke that changes nothing keeps nothing", 10, {"paint L 0 0 A"}, "L", "ABCD/EFGH/IJKL", 5},
        {"undo shares the restored lines", 10, {"paint L 0 0 Z", "undo"}, "L", "ABCD/EFGH/IJKL", 6},
        {"redo shares them again", 10, {"paint L 0 0 Z", "undo", "redo"}, "L", "ZBCD/EFGH/IJKL", 6},
        {"undo to the previous stroke", 10, {"paint L 0 0 Z", "paint L 1 0 Y", "undo"}, "L", "ZBCD/EFGH/IJKL", 7},
        {"a new stroke frees the undone one",
         10,
         {"paint L 0 0 Z", "paint L 1 0 Y", "undo", "paint L 2 0 X"},
         "L",
         "ZBXD/EFGH/IJKL",
         7},
        {"undone strokes go with the redo branch", 10, {"paint L 0 0 Z", "undo", "touch"}, "L", "ABCD/EFGH/IJKL", 5},
        {"a stroke left unrecorded goes with its command", 10, {"unrecorded L 0 0 Z"}, "L", "ZBCD/EFGH/IJKL", 5},
        {"a stroke begun and never recorded leaves no stale starting point",
         10,
         {"begin L", "insertline L 0", "paint L 1 1 Y", "undo"},
         "L",
         "..../ABCD/EFGH/IJKL",
         7},
        {"strokes of two layers, the redo branch of one dropped",
         10,
         {"paint L 0 0 Z", "paint M 0 0 W", "undo", "paint L 0 1 Y"},
         "M",
         "MN",
         7},
        // the capacity limit
        {"the oldest stroke's starting point goes at capacity",
         3,
         {"paint L 0 0 P", "paint L 0 0 Q", "paint L 0 0 R", "paint L 0 0 S"},
         "L",
         "SBCD/EFGH/IJKL",
         8},
        {"undo down to the oldest stroke left",
         3,
         {"paint L 0 0 P", "paint L 0 0 Q", "paint L 0 0 R", "paint L 0 0 S", "undo", "undo", "undo"},
         "L",
         "PBCD/EFGH/IJKL",
         8},
        {"a layer whose strokes all left the history keeps no snapshot",
         3,
         {"paint L 0 0 Z", "touch", "touch", "touch"},
         "L",
         "ZBCD/EFGH/IJKL",
         5},
        {"its next stroke undoes to the layer as it was just before",
         3,
         {"paint L 0 0 Z", "insertline L 0", "touch", "touch", "paint L 1 1 Y", "undo"},
         "L",
         "..../ZBCD/EFGH/IJKL",
         7},
        {"a full history that was all undone drops every stroke",
         3,
         {"paint L 0 0 P", "paint L 0 0 Q", "paint L 0 0 R", "undo", "undo", "undo", "touch"},
         "L",
         "ABCD/EFGH/IJKL",
         5},
        // reset
        {"reset frees every snapshot", 10, {"paint L 0 0 Z", "paint M 1 0 Y", "reset"}, "L", "ZBCD/EFGH/IJKL", 5},
        {"a stroke after reset starts from the layer as it is",
         10,
         {"paint L 0 0 Z", "reset", "paint L 1 0 Y", "undo"},
         "L",
         "ZBCD/EFGH/IJKL",
         6},
        // renames: a dropped stroke frees its own snapshots, whatever its layer is called now
        {"a renamed layer's strokes are freed under its new name",
         3,
         {"paint L 0 0 Z", "rename L K", "touch", "touch"},
         "K",
         "ZBCD/EFGH/IJKL",
         5},
        {"another layer taking the old name keeps its own snapshots",
         4,
         {"paint L 0 0 Z", "rename L K", "rename M L", "paint L 0 0 W", "touch", "undo", "undo"},
         "L",
         "MN",
         6},
        // a new layer under a renamed layer's old name: its stroke waits in the redo branch
        {"the new layer's stroke is redone after the rename is undone and redone",
         10,
         {"rename L K", "add L 4 3", "paint L 0 0 A", "undo", "undo", "undo", "redo", "redo", "redo"},
         "L",
         "A.../..../....",
         9},
        {"the new layer's stroke goes with the redo branch",
         10,
         {"rename L K", "add L 4 3", "paint L 0 0 A", "undo", "undo", "undo", "touch"},
         "L",
         "ABCD/EFGH/IJKL",
         5},
        // line, column and size commands between strokes
        {"an inserted line is one new line", 10, {"paint L 0 0 Z", "insertline L 1"}, "L", "ZBCD/..../EFGH/IJKL", 7},
        {"a deleted line stays with the stroke", 10, {"paint L 0 0 Z", "deleteline L 2"}, "L", "ZBCD/EFGH", 6},
        {"a deleted column changes every line", 10, {"paint L 0 0 Z", "deletecol L 0"}, "L", "BCD/FGH/JKL", 9},
        {"an inserted column changes every line", 10, {"paint L 0 0 Z", "insertcol L 4"}, "L", "ZBCD./EFGH./IJKL.", 9},
        {"a taller layer keeps its lines shared", 10, {"paint L 0 0 Z", "resize L 4 5 0"}, "L", "ZBCD/EFGH/IJKL/..../....", 8},
        {"undoing the size change shares them again",
         10,
         {"paint L 0 0 Z", "resize L 4 5 0", "undo"},
         "L",
         "ZBCD/EFGH/IJKL",
         6},
        {"a wider layer changes every line", 10, {"paint L 0 0 Z", "resize L 5 3 0"}, "L", "ZBCD./EFGH./IJKL.", 9},
        // The layer's three widened lines, which the undo gives back, on top of the strokes' lines.
        {"undoing a stroke after a size change keeps the new size",
         10,
         {"paint L 0 0 Z", "resize L 5 3 4", "paint L 0 0 Y", "undo"},
         "L",
         "ZBCD./EFGH./IJKL.",
         10},
        // clear and cut
        {"clear copies the lines it empties", 10, {"paint L 0 0 Z", "clear L 1 1 3 2"}, "L", "ZBCD/E..H/IJKL", 8},
        {"undoing the clear frees its saved cells", 10, {"paint L 0 0 Z", "clear L 1 1 3 2", "undo"}, "L", "ZBCD/EFGH/IJKL", 7},
        {"cut fills the brush", 10, {"paint L 0 0 Z", "cut L 0 0 2 1"}, "L", "..CD/EFGH/IJKL", 9},
        {"undoing the cut empties the brush", 10, {"paint L 0 0 Z", "cut L 0 0 2 1", "undo"}, "L", "ZBCD/EFGH/IJKL", 7},
        // layers added and undone
        {"a gone layer's strokes go with the redo branch",
         10,
         {"add X 4 3", "paint X 0 0 A", "undo", "undo", "touch"},
         "X",
         "<missing>",
         5},
        {"a layer added again undoes its stroke to the empty lines the stroke began on",
         10,
         {"add X 4 3", "paint X 0 0 A", "undo", "undo", "redo", "redo", "undo"},
         "X",
         "..../..../....",
         9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        history = std::make_unique<CEditHistory>(c.capacity);
        g_layerSnapshotHistories.RemoveAll();
        RemoveAllMapLayers();
        SelectBrush(-1);
        ASSERT_EQ(0, LiveLines());
        AddLayer("L", {"ABCD", "EFGH", "IJKL"});
        AddLayer("M", {"MN"});
        AddLayer("N", {"O"});
        for (const std::string& step : c.steps) {
            SCOPED_TRACE(step);
            Run(step);
            if (HasFatalFailure()) return;
        }
        EXPECT_EQ(c.cells, LayerLabels(c.layer));
        EXPECT_EQ(c.lines, LiveLines());
        history.reset();
        g_layerSnapshotHistories.RemoveAll();
    }
}

// Random edits of every kind on a layer whose states are kept in snapshots: no edit ever changes a
// snapshot taken before it, any snapshot brings its state back exactly, and once the snapshots are
// gone the layer holds only its own lines.
TEST_F(LineSharingTest, ASnapshotNeverChangesWhateverTheLayerDoesAfterwards)
{
    CMapBrush stamp;
    FillLayer(stamp, {"a.b", "c.d"});
    using Edit = std::function<void(CMapLayer&, std::mt19937&)>;
    auto pick = [](std::mt19937& random, int32_t below) { return int32_t(random() % uint32_t(below)); };
    const std::pair<const char*, Edit> edits[] = {
        {"set a cell", [&](CMapLayer& l, std::mt19937& r) { l.SetCell(pick(r, l.GetWidth()), pick(r, l.GetHeight()), Label(char('a' + pick(r, 26)))); }},
        {"write through GetLine", [&](CMapLayer& l, std::mt19937& r) { l.GetLine(pick(r, l.GetHeight()))[pick(r, l.GetWidth())] = Label('w'); }},
        {"paste the stamp", [&](CMapLayer& l, std::mt19937& r) { l.Paste(&stamp, pick(r, 7) - 2, pick(r, 7) - 2, 0, 0, -1, -1, pick(r, 2)); }},
        {"paste the layer into itself", [&](CMapLayer& l, std::mt19937& r) { l.Paste(&l, pick(r, 3), pick(r, 3), 0, 0, 3, 2, false); }},
        {"resize", [&](CMapLayer& l, std::mt19937& r) { l.Resize(1 + pick(r, 8), 1 + pick(r, 8), pick(r, 9)); }},
        {"insert a line", [&](CMapLayer& l, std::mt19937& r) { l.InsertLine(pick(r, l.GetHeight() + 1)); }},
        {"delete a line", [&](CMapLayer& l, std::mt19937& r) { l.DeleteLine(pick(r, l.GetHeight())); }},
        {"insert a column", [&](CMapLayer& l, std::mt19937& r) { l.InsertColumn(pick(r, l.GetWidth() + 1)); }},
        {"delete a column", [&](CMapLayer& l, std::mt19937& r) { l.DeleteColumn(pick(r, l.GetWidth())); }},
        {"mirror left to right", [](CMapLayer& l, std::mt19937&) { l.MirrorHorizontally(); }},
        {"mirror top to bottom", [](CMapLayer& l, std::mt19937&) { l.MirrorVertically(); }},
    };
    std::mt19937 random(20240611);
    CMapLayer layer;
    FillLayer(layer, {"ABCDE", "FGHIJ", "KLMNO", "PQRST"});
    std::vector<std::pair<std::unique_ptr<CLayerSnapshot>, Grid>> kept;
    for (int round = 0; round < 400; ++round) {
        auto snapshot = std::make_unique<CLayerSnapshot>();
        ASSERT_TRUE(snapshot->Take(layer));
        kept.emplace_back(std::move(snapshot), GridOf(layer));
        if (kept.size() > 6) kept.erase(kept.begin() + pick(random, 6));
        const auto& [what, edit] = edits[pick(random, int32_t(std::size(edits)))];
        SCOPED_TRACE(std::to_string(round) + ": " + what);
        edit(layer, random);
        if (pick(random, 5) == 0) {
            const auto& [restored, grid] = kept[size_t(pick(random, int32_t(kept.size())))];
            ASSERT_TRUE(restored->RestoreInto(layer));
            ASSERT_EQ(grid, GridOf(layer));
        }
        for (const auto& [snapshot, grid] : kept) ASSERT_EQ(grid, GridOf(*snapshot));
    }
    EXPECT_TRUE(messages.Messages().empty());
    kept.clear();
    EXPECT_EQ(int64_t(layer.GetHeight()) + 2, LiveLines()); // the layer's lines and the stamp's
}

// Running out of memory when a shared line has to be copied: the edit is refused with the memory
// message, and neither the layer nor its snapshot changes, whichever copy failed.
TEST_F(LineSharingTest, AnEditThatCannotCopyASharedLineChangesNothing)
{
    CMapBrush stamp;
    FillLayer(stamp, {"xy", "zw"});
    const std::pair<const char*, std::function<bool(CMapLayer&)>> edits[] = {
        {"set a cell", [](CMapLayer& l) { return l.SetCell(1, 1, Label('Z')); }},
        {"ask for a line to write", [](CMapLayer& l) { return l.GetLine(1) != nullptr; }},
        {"paste", [&](CMapLayer& l) { return l.Paste(&stamp, 1, 0, 0, 0, -1, -1, false); }},
        {"paste skipping empty cells", [&](CMapLayer& l) { return l.Paste(&stamp, 0, 1, 0, 0, -1, -1, true); }},
        {"delete a column", [](CMapLayer& l) { return l.DeleteColumn(1); }},
        {"insert a column", [](CMapLayer& l) { return l.InsertColumn(0); }},
        {"resize wider", [](CMapLayer& l) { return l.Resize(6, 3, 4); }},
        {"resize narrower", [](CMapLayer& l) { return l.Resize(2, 3, 2); }},
        {"mirror left to right", [](CMapLayer& l) { return l.MirrorHorizontally(), false; }},
        {"mirror top to bottom", [](CMapLayer& l) { return l.MirrorVertically(), false; }},
    };
    for (const auto& [what, edit] : edits) {
        for (long successes : {0L, 1L, 2L}) {
            SCOPED_TRACE(std::string(what) + " after " + std::to_string(successes) + " allocations");
            const int64_t linesBefore = LiveLines();
            CheckFailedEdit(edit, successes);
            EXPECT_EQ(linesBefore, LiveLines()); // nothing left behind
        }
    }
}

void LineSharingTest::CheckFailedEdit(const std::function<bool(CMapLayer&)>& edit, long successes)
{
    CMapLayer layer;
    FillLayer(layer, {"ABCD", "EFGH", "IJKL"});
    CLayerSnapshot snapshot;
    ASSERT_TRUE(snapshot.Take(layer));
    const Grid before = GridOf(layer);
    messages.Clear();
    QmHeapFailAfter(successes);
    const bool done = edit(layer);
    QmHeapFailAfter(-1);
    if (done) return; // enough memory came before any line had to be copied
    ASSERT_EQ(1u, messages.Messages().size());
    EXPECT_EQ("ERROR : Not enough memory", messages.Last().text);
    EXPECT_EQ(before, GridOf(layer));
    EXPECT_EQ(before, GridOf(snapshot));
    // The layer is whole: it can be painted now, and the snapshot still gives the start back.
    EXPECT_TRUE(layer.SetCell(0, 0, Label('Q')));
    EXPECT_EQ(before, GridOf(snapshot));
    ASSERT_TRUE(snapshot.RestoreInto(layer));
    EXPECT_EQ(before, GridOf(layer));
}

TEST_F(LineSharingTest, LinesOfAnotherWidthOrSizeAreRefused)
{
    CMapLayer layer;
    FillLayer(layer, {"ABC", "DEF"});
    CMapLayer other;
    FillLayer(other, {"XY", "ZW"});
    struct Case
    {
        const char* what;
        int32_t width, height;
        const CMapLayer* from;
    };
    const Case cases[] = {
        {"lines narrower than the width", 3, 2, &other},
        {"no width", 0, 2, &other},
        {"no height", 2, 0, &other},
        {"too wide", CMapLayer::kMaxSide + 1, 2, &other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(layer.ShareLines(c.width, c.height, c.from->GetLines()));
        EXPECT_EQ("ABC/DEF", Labels(layer));
    }
    EXPECT_FALSE(layer.ShareLines(2, 2, nullptr));
    ASSERT_TRUE(layer.ShareLines(2, 2, other.GetLines()));
    EXPECT_EQ("XY/ZW", Labels(layer));
    layer.SetCell(0, 0, Label('Q'));
    EXPECT_EQ("XY/ZW", Labels(other)); // each writes to its own copy
}

using LineSharingDisplayTest = MapDisplayTest;

// Restoring a snapshot marks for the next rebuild of the rendering only the lines that differ, or
// the whole layer when the size changed.
TEST_F(LineSharingDisplayTest, RestoringMarksDirtyOnlyTheLinesThatChanged)
{
    struct Case
    {
        const char* what;
        std::function<void(CMapLayer&)> edit;
        bool cacheValid;
        CCellRect dirty;
    };
    const Case cases[] = {
        {"nothing changed", [](CMapLayer&) {}, true, CCellRect{}},
        {"one cell", [](CMapLayer& l) { l.SetCell(2, 1, Label('Z')); }, false, CCellRect{0, 1, 3, 1}},
        {"two lines apart", [](CMapLayer& l) { l.SetCell(0, 0, Label('Z')), l.SetCell(3, 3, Label('Z')); }, false, CCellRect{0, 0, 3, 3}},
        {"the size", [](CMapLayer& l) { l.Resize(6, 4, 0); }, false, CCellRect{0, 0, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMapLayer layer;
        FillLayer(layer, {"ABCD", "EFGH", "IJKL", "MNOP"});
        CLayerSnapshot snapshot;
        ASSERT_TRUE(snapshot.Take(layer));
        c.edit(layer);
        layer.RebuildCache();
        ASSERT_TRUE(layer.IsCacheValid());
        ASSERT_TRUE(snapshot.RestoreInto(layer));
        EXPECT_EQ(c.cacheValid, layer.IsCacheValid());
        EXPECT_EQ(c.dirty, layer.GetDirtyRect());
        EXPECT_EQ("ABCD/EFGH/IJKL/MNOP", Labels(layer));
    }
}

} // namespace
