// Opening, undoing and redoing through the editor as a user drives it: the frame's commands, the
// document, the history and the Maps page, with a real tile picture and real workspace files.
#include "tests/app/editor_fixture.h"
#include "tests/app/paint_counter.h"

#include "app/shell/command_ids.h"
#include "app/maps/main_view_map.h"
#include "mapeditor/apply_brush_command.h"
#include "mapeditor/layer_snapshot_history.h"
#include "mapeditor/map_layer.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/tile_map_registry.h"
#include "mapeditor/tile_set.h"
#include "mapeditor/tile_set_registry.h"

#include <QCoreApplication>

#include <filesystem>

namespace {

class WorkspaceHistoryTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        path = temp.Path("level1.qmws");
        std::filesystem::copy_file(TestDataPath("tiles/tiles128.pcx"), temp.Path("grass.pcx"));
    }

    // A workspace of two painted layers over a real tile picture, saved at path, then the editor
    // emptied and the workspace opened again through File > Open.
    void SaveAndReopen()
    {
        ASSERT_TRUE(page->ImportTiles(temp.Path("grass.pcx").c_str()));
        CMapLayer* ground = page->CreateNewLayer("Ground", LayerSize{4, 3});
        ASSERT_NE(ground, nullptr);
        ground->SetCell(0, 0, CMapCell::Block(0, 8, 0));
        ground->SetCell(3, 2, CMapCell::Block(0, 16, 8));
        CMapLayer* sky = page->CreateNewLayer("Sky", LayerSize{2, 2});
        ASSERT_NE(sky, nullptr);
        sky->SetCell(1, 1, CMapCell::Block(0, 24, 0));
        dialogs.saveAnswers.push_back(path);
        ASSERT_TRUE(frame->ExecuteCommand(kCmdFileSaveAs));
        saved = ReadWholeFile(path);
        ASSERT_FALSE(saved.empty());
        messages.QueueAnswer(true);
        ASSERT_TRUE(frame->ExecuteCommand(kCmdReset));
        dialogs.openAnswers.push_back({path});
        ASSERT_TRUE(frame->ExecuteCommand(kCmdFileOpen));
        ASSERT_EQ(GetMapLayerCount(), 2);
        ASSERT_FALSE(doc.IsModified());
    }

    bool Enabled(int commandId) const
    {
        bool enabled = false, checked = false;
        frame->UpdateCommand(commandId, &enabled, &checked);
        return enabled;
    }

    // One stroke on a layer, as the map view paints and records it.
    void Stroke(const char* layerName, int32_t column, int32_t line, CMapCell cell)
    {
        CMapLayer* layer = FindMapLayer(layerName);
        ASSERT_NE(layer, nullptr);
        ASSERT_TRUE(BeginLayerStroke(*layer));
        ASSERT_TRUE(layer->SetCell(column, line, cell));
        ASSERT_EQ(GetWorkspaceHistory().Do(new CApplyBrushCommand(page, layerName, 1), 1), 1);
    }

    std::string path;
    std::string saved;
};

TEST_F(WorkspaceHistoryTest, RightAfterOpeningThereIsNothingToUndoAndSavingKeepsEveryCell)
{
    SaveAndReopen();
    EXPECT_FALSE(Enabled(kCmdEditUndo));
    EXPECT_FALSE(Enabled(kCmdEditRedo));
    for (int press = 0; press < 3; ++press) EXPECT_FALSE(frame->ExecuteCommand(kCmdEditUndo));
    EXPECT_EQ(FindMapLayer("Ground")->GetCell(3, 2), CMapCell::Block(0, 16, 8));
    EXPECT_FALSE(doc.IsModified());
    ASSERT_TRUE(frame->ExecuteCommand(kCmdFileSave));
    EXPECT_EQ(ReadWholeFile(path), saved);
}

TEST_F(WorkspaceHistoryTest, UndoingTheFirstStrokeOfALoadedLayerGivesBackItsLoadedCells)
{
    SaveAndReopen();
    Stroke("Ground", 1, 1, CMapCell::Block(0, 32, 32));
    ASSERT_TRUE(Enabled(kCmdEditUndo));
    ASSERT_TRUE(frame->ExecuteCommand(kCmdEditUndo));
    const CMapLayer* ground = FindMapLayer("Ground");
    EXPECT_TRUE(ground->GetCell(1, 1).IsEmpty());
    EXPECT_EQ(ground->GetCell(0, 0), CMapCell::Block(0, 8, 0));
    EXPECT_EQ(ground->GetCell(3, 2), CMapCell::Block(0, 16, 8));
    EXPECT_EQ(FindMapLayer("Sky")->GetCell(1, 1), CMapCell::Block(0, 24, 0));
    EXPECT_FALSE(Enabled(kCmdEditUndo));
    ASSERT_TRUE(frame->ExecuteCommand(kCmdEditRedo));
    EXPECT_EQ(ground->GetCell(1, 1), CMapCell::Block(0, 32, 32));

    // A layer made in the editor started empty: undoing its first stroke empties it again.
    ASSERT_NE(page->CreateNewLayer("Fresh", LayerSize{2, 1}), nullptr);
    Stroke("Fresh", 1, 0, CMapCell::Block(0, 8, 8));
    ASSERT_TRUE(frame->ExecuteCommand(kCmdEditUndo));
    EXPECT_TRUE(FindMapLayer("Fresh")->GetCell(1, 0).IsEmpty());
}

TEST_F(WorkspaceHistoryTest, CreatingAMapAfterOpeningLeavesTheLayersAlone)
{
    SaveAndReopen();
    ASSERT_NE(page->CreateNewMap("World"), nullptr);
    EXPECT_FALSE(frame->ExecuteCommand(kCmdEditUndo));
    EXPECT_EQ(FindMapLayer("Sky")->GetCell(1, 1), CMapCell::Block(0, 24, 0));

    // With a command of the user's own, Undo undoes that one.
    ASSERT_NE(page->CreateNewLayer("Fresh", LayerSize{1, 1}), nullptr);
    ASSERT_TRUE(frame->ExecuteCommand(kCmdEditUndo));
    EXPECT_EQ(FindMapLayer("Fresh"), nullptr);
    EXPECT_EQ(FindMapLayer("Sky")->GetCell(1, 1), CMapCell::Block(0, 24, 0));
}

// After Undo or Redo the workspace is no longer what was saved: the caption marks it, closing asks
// to save it, and the map view showing the layer repaints at once with the restored cells.
TEST_F(WorkspaceHistoryTest, UndoAndRedoChangeTheWorkspaceAndRepaintTheView)
{
    SaveAndReopen();
    page->SelectLayer(0); // the map view shows Ground
    ASSERT_FALSE(GetTileSet(0)->IsBlockEmpty(16, 8)); // a block that shows on black
    Stroke("Ground", 2, 2, CMapCell::Block(0, 16, 8)); // clear of the caption
    ASSERT_TRUE(frame->ExecuteCommand(kCmdFileSave));
    ASSERT_FALSE(frame->isWindowModified());
    QWidget* view = page->GetPane(CMainViewMap::kLayersView);
    QCoreApplication::processEvents();
    CPaintCounter counter;
    view->installEventFilter(&counter);
    for (int command : {kCmdEditUndo, kCmdEditRedo}) {
        SCOPED_TRACE(command);
        doc.SetModifiedFlag(false);
        counter.paints = 0;
        const QImage before = view->grab().toImage();
        ASSERT_TRUE(frame->ExecuteCommand(command));
        EXPECT_TRUE(doc.IsModified());
        EXPECT_TRUE(frame->isWindowModified());
        QCoreApplication::processEvents();
        EXPECT_GE(counter.paints, 1);
        EXPECT_NE(view->grab().toImage(), before);
    }
    view->removeEventFilter(&counter);

    frame->close();
    EXPECT_EQ(saveQuestions, std::vector<std::string>{"Save changes to level1?"});
}

// New, Reset and Open each start the next workspace with nothing to undo or redo, and with no
// snapshot of the old workspace's layers.
TEST_F(WorkspaceHistoryTest, NewResetAndOpenStartWithAnEmptyHistory)
{
    SaveAndReopen();
    struct Case
    {
        const char* what;
        int command;
        std::function<void()> answer;
    };
    const Case cases[] = {
        {"New", kCmdFileNew, [this] { saveAnswers.push_back(CQuillmereDoc::SaveChangesAnswer::No); }},
        {"Reset",
         kCmdReset,
         [this] {
             messages.QueueAnswer(true);
             saveAnswers.push_back(CQuillmereDoc::SaveChangesAnswer::No);
         }},
        {"Open",
         kCmdFileOpen,
         [this] {
             saveAnswers.push_back(CQuillmereDoc::SaveChangesAnswer::No);
             dialogs.openAnswers.push_back({path});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(page->CreateNewLayer("Discarded", LayerSize{1, 1}), nullptr);
        Stroke("Discarded", 0, 0, CMapCell::Block(0, 8, 8));
        ASSERT_NE(page->CreateNewLayer("Undone", LayerSize{1, 1}), nullptr);
        ASSERT_TRUE(frame->ExecuteCommand(kCmdEditUndo));
        ASSERT_TRUE(Enabled(kCmdEditRedo));
        c.answer();
        ASSERT_TRUE(frame->ExecuteCommand(c.command));
        EXPECT_FALSE(Enabled(kCmdEditUndo));
        EXPECT_FALSE(Enabled(kCmdEditRedo));
        EXPECT_FALSE(frame->ExecuteCommand(kCmdEditRedo));
        EXPECT_EQ(FindMapLayer("Undone"), nullptr);
        EXPECT_EQ(FindMapLayer("Discarded"), nullptr);
        EXPECT_EQ(g_layerSnapshotHistories.Count(), 0u);
        EXPECT_EQ(GetWorkspaceHistory().Count(), 0);
    }
}

} // namespace
