// The map commands against a plain model of the layers (CReferenceLayers): a seeded run of strokes,
// cuts, clears, line, column and size commands, renames, new layers, undos and redos on a few small
// layers, after each step of which every layer must be exactly the model's, and the history must
// offer undo and redo exactly when the model does. A failure names the seed, the step and the steps
// that led to it.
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
#include "mapeditor/layer_snapshot_history.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_page_logic.h"
#include "tests/mapeditor/map_test_support.h"
#include "tests/mapeditor/reference_layers.h"

#include <deque>
#include <random>
#include <sstream>

namespace {

using Layer = CReferenceLayers::Layer;

constexpr uint32_t kSeed = 20261217;
constexpr int kSteps = 6000;
// Small, so that the oldest commands keep leaving the history while others are undone and redone.
constexpr int32_t kCapacity = 12;
// Few names, so that renames and new layers keep meeting names that other layers had.
const char* const kNames[] = {"L", "K", "M", "N"};
// Steps of one workspace before the run starts anew: layers are never deleted, so without a new
// start every name would soon be taken for good and no rename or new layer could succeed.
constexpr int kStepsPerWorkspace = 60;

std::string Text(const std::vector<Layer>& layers)
{
    std::string text;
    for (const Layer& layer : layers) {
        text += layer.name + " ";
        for (int32_t l = 0; l < layer.height; ++l) {
            if (l) text += '/';
            for (int32_t c = 0; c < layer.width; ++c) {
                const CMapCell cell = layer.cells[size_t(l) * size_t(layer.width) + size_t(c)];
                text += cell.IsEmpty() ? '.' : char(cell.SourceY());
            }
        }
        text += "  ";
    }
    return text;
}

std::vector<Layer> RegisteredLayers()
{
    std::vector<Layer> layers;
    for (int32_t i = 0; i < GetMapLayerCount(); ++i) {
        const CMapLayer& layer = *GetMapLayer(i);
        Layer copy{layer.GetName(), layer.GetWidth(), layer.GetHeight(), {}};
        for (int32_t l = 0; l < layer.GetHeight(); ++l)
            for (int32_t c = 0; c < layer.GetWidth(); ++c) copy.cells.push_back(layer.GetCell(c, l));
        layers.push_back(std::move(copy));
    }
    return layers;
}

class CommandsAgainstReferenceTest : public MapModelTest
{
protected:
    void SetUp() override
    {
        MapModelTest::SetUp();
        g_layerSnapshotHistories.RemoveAll();
    }
    void TearDown() override
    {
        history.RemoveAll();
        g_layerSnapshotHistories.RemoveAll();
        MapModelTest::TearDown();
    }

    int32_t Pick(int32_t below) { return int32_t(random() % uint32_t(below)); }
    std::string PickName() { return kNames[Pick(int32_t(std::size(kNames)))]; }
    // A name no layer has, or any name when every one is taken.
    std::string PickFreeName()
    {
        std::vector<std::string> free;
        for (const char* name : kNames)
            if (!reference.Find(name)) free.push_back(name);
        return free.empty() ? PickName() : free[size_t(Pick(int32_t(free.size())))];
    }
    // A layer that exists (the model's list is the registry's when the run is on track): every other
    // time the one last added or renamed, as someone paints the layer they just made.
    const Layer& PickLayer()
    {
        const Layer* recent = reference.Find(recentName);
        if (recent && Pick(2)) return *recent;
        return reference.Layers()[size_t(Pick(int32_t(reference.Layers().size())))];
    }

    // Starts a new workspace with layers L (3 x 2) and M (2 x 1) and a few cells painted.
    void Start();
    // Runs one step on the commands and on the model; what it was, plus what went otherwise than the
    // model says after " -- " (nothing when the two agree).
    std::string Step();
    std::string Stroke();
    std::string CutAsTheViewDoes();
    std::string GridCommand();
    std::string LayerCommand();
    // Undos and redos come in walks (one per step): back over up to eight commands, then forward
    // over some of them, before a new command drops what is still undone.
    std::string UndoOrRedo();
    // Does command through the history; "" when it succeeds exactly when the model says it must.
    std::string Do(CEditCommand* command, bool expected);

    std::mt19937 random{kSeed};
    std::string recentName;
    std::string freedName;
    int32_t undosLeft = 0;
    int32_t redosLeft = 0;
    CEditHistory history{kCapacity};
    CReferenceLayers reference{kCapacity};
    CMapPageLogic page;
};

void CommandsAgainstReferenceTest::Start()
{
    // As a new workspace does: no layer, nothing to undo.
    page.ResetMapEditor();
    history.Reset();
    recentName.clear();
    freedName.clear();
    undosLeft = redosLeft = 0;
    for (const auto& [name, rows] : {std::pair<const char*, std::vector<std::string>>{"L", {"ab.", ".c."}}, {"M", {"d."}}}) {
        auto* layer = new CMapLayer();
        layer->SetName(name);
        FillLayer(*layer, rows);
        ASSERT_TRUE(AddMapLayer(layer, true));
        page.AddLayerItem(name);
    }
    reference.Start(RegisteredLayers());
}

std::string CommandsAgainstReferenceTest::Do(CEditCommand* command, bool expected)
{
    const int32_t result = history.Do(command, 1);
    if (!result) delete command;
    if ((result != 0) == expected) return "";
    return expected ? " -- the command failed" : " -- the command succeeded";
}

std::string CommandsAgainstReferenceTest::Step()
{
    if (undosLeft > 0 || redosLeft > 0) return UndoOrRedo();
    const int32_t kind = Pick(20);
    if (kind < 5) return Stroke();
    if (kind < 6) return CutAsTheViewDoes();
    if (kind < 11) return GridCommand();
    if (kind < 15) return LayerCommand();
    undosLeft = Pick(4) ? 1 + Pick(8) : 0;
    redosLeft = Pick(undosLeft + 3);
    return UndoOrRedo();
}

// A stroke as the map view paints one: begun, a few cells set, recorded.
std::string CommandsAgainstReferenceTest::Stroke()
{
    const Layer& target = PickLayer();
    const std::string name = target.name;
    CMapLayer* layer = FindMapLayer(name.c_str());
    if (!layer || !BeginLayerStroke(*layer)) return "stroke " + name + " -- it could not begin";
    std::ostringstream what;
    what << "stroke " << name;
    std::vector<CReferenceLayers::Paint> cells;
    for (int32_t n = Pick(4); n > 0; --n) {
        cells.push_back({Pick(target.width), Pick(target.height), CMapCell::Block(1, 0, uint32_t('a' + Pick(6)))});
        what << " " << cells.back().column << "," << cells.back().line << "=" << char(cells.back().cell.SourceY());
    }
    for (const CReferenceLayers::Paint& paint : cells) layer->SetCell(paint.column, paint.line, paint.cell);
    return what.str() + Do(new CApplyBrushCommand(&page, name, 1), reference.Stroke(name, cells));
}

// A cut as the map view makes one: a stroke begun, the rectangle cut, then the stroke recorded
// (which changed nothing after the cut).
std::string CommandsAgainstReferenceTest::CutAsTheViewDoes()
{
    const Layer& target = PickLayer();
    const std::string name = target.name;
    CMapLayer* layer = FindMapLayer(name.c_str());
    if (!layer || !BeginLayerStroke(*layer)) return "cut as the view does on " + name + " -- it could not begin";
    const int32_t left = Pick(target.width + 1) - 1, top = Pick(target.height + 1) - 1;
    const int32_t right = left + Pick(3), bottom = top + Pick(3);
    std::ostringstream what;
    what << "cut as the view does " << name << " " << left << " " << top << " " << right << " " << bottom;
    const bool cut = reference.Clear(name, left, top, right, bottom);
    const std::string wrong = Do(new CCutLayerPortionCommand(&page, name, left, top, right, bottom, 1), cut);
    if (!cut || !wrong.empty()) return what.str() + wrong;
    return what.str() + Do(new CApplyBrushCommand(&page, name, 1), reference.Stroke(name, {}));
}

std::string CommandsAgainstReferenceTest::GridCommand()
{
    const Layer& target = PickLayer();
    const std::string name = target.name;
    const int32_t a = Pick(target.width + 2) - 1, b = Pick(target.height + 2) - 1;
    std::ostringstream what;
    switch (Pick(7)) {
    case 0:
        what << "insert column " << name << " " << a;
        return what.str() + Do(new CInsertLayerColumnCommand(&page, name, a, 1), reference.InsertColumn(name, a));
    case 1:
        what << "insert line " << name << " " << b;
        return what.str() + Do(new CInsertLayerLineCommand(&page, name, b, 1), reference.InsertLine(name, b));
    case 2:
        what << "delete column " << name << " " << a;
        return what.str() + Do(new CDeleteLayerColumnCommand(&page, name, a, 1), reference.DeleteColumn(name, a));
    case 3:
        what << "delete line " << name << " " << b;
        return what.str() + Do(new CDeleteLayerLineCommand(&page, name, b, 1), reference.DeleteLine(name, b));
    case 4: {
        const int32_t width = 1 + Pick(5), height = 1 + Pick(4), anchor = Pick(9);
        what << "resize " << name << " " << width << "x" << height << " anchor " << anchor;
        return what.str() + Do(new CChangeLayerSizeCommand(&page, name, anchor, width, height, 1),
                               reference.Resize(name, width, height, anchor));
    }
    default: {
        const int32_t right = a + Pick(3), bottom = b + Pick(3);
        const bool cut = Pick(2) == 0;
        what << (cut ? "cut " : "clear ") << name << " " << a << " " << b << " " << right << " " << bottom;
        CEditCommand* command = cut ? static_cast<CEditCommand*>(new CCutLayerPortionCommand(&page, name, a, b, right, bottom, 1))
                                    : new CClearLayerPortionCommand(&page, name, a, b, right, bottom, 1);
        return what.str() + Do(command, reference.Clear(name, a, b, right, bottom));
    }
    }
}

std::string CommandsAgainstReferenceTest::LayerCommand()
{
    // Mostly a free name, so that names pass from one layer to another (often a new layer takes the
    // name a rename just gave up); now and then a taken one.
    std::string name = Pick(4) ? PickFreeName() : PickName();
    const bool rename = freedName.empty() ? Pick(2) == 0 : Pick(3) == 0;
    if (!rename && !freedName.empty()) name = freedName;
    freedName.clear();
    recentName = name;
    if (rename) {
        const std::string from = PickLayer().name;
        const std::string what = "rename " + from + " to " + name;
        const bool renamed = reference.Rename(from, name);
        if (renamed) freedName = from;
        return what + Do(new CChangeElementNameCommand(&page, CChangeElementNameCommand::kLayer, from, name, 1), renamed);
    }
    const int32_t width = 1 + Pick(4), height = 1 + Pick(3);
    const std::string what = "add " + name + " " + std::to_string(width) + "x" + std::to_string(height);
    return what + Do(new CAddMapLayerCommand(&page, name, width, height, 1), reference.Add(name, width, height));
}

std::string CommandsAgainstReferenceTest::UndoOrRedo()
{
    const bool undo = undosLeft > 0;
    --(undo ? undosLeft : redosLeft);
    const bool expected = undo ? reference.Undo() : reference.Redo();
    const bool done = (undo ? history.Undo() : history.Redo()) != 0;
    std::string what = undo ? "undo" : "redo";
    if (done != expected) return what + (expected ? " -- it failed" : " -- it did something");
    if (done && !messages.Messages().empty()) return what + " -- it said \"" + messages.Last().text + "\"";
    return what;
}

TEST_F(CommandsAgainstReferenceTest, EveryStepLeavesTheLayersTheModelHas)
{
    std::deque<std::string> trail;
    for (int step = 1; step <= kSteps; ++step) {
        if (step % kStepsPerWorkspace == 1) {
            Start();
            trail.push_back("(a new workspace)");
        }
        messages.Clear();
        const std::string what = Step();
        trail.push_back(std::to_string(step) + ": " + what + "\n    " + Text(RegisteredLayers()));
        if (trail.size() > 40) trail.pop_front();
        // Written out only when a check fails.
        auto where = [&] {
            std::string text = "seed " + std::to_string(kSeed) + ", step " + std::to_string(step) + " (" + what +
                               "); the last steps, each with the layers it left:\n";
            for (const std::string& line : trail) text += line + "\n";
            return text;
        };
        ASSERT_EQ(std::string::npos, what.find(" -- ")) << where();
        ASSERT_EQ(Text(reference.Layers()), Text(RegisteredLayers())) << where();
        ASSERT_TRUE(reference.Layers() == RegisteredLayers()) << where(); // mirror bits and tile sets too
        ASSERT_EQ(reference.CanUndo(), history.CanUndo() != 0) << where();
        ASSERT_EQ(reference.CanRedo(), history.CanRedo() != 0) << where();
    }
}

} // namespace
