// Copies of unsaved work: when they are written, that an editor killed after writing one leaves it
// to the next start, which restores the work as it was, that running editors never take each
// other's copies, and that saving, discarding or closing normally leaves none behind.
#include "history/workspace_history.h"
#include "mapeditor/map_layer.h"
#include "mapeditor/map_layer_registry.h"
#include "spriteeditor/recording_meta_sprite_page.h"
#include "spriteeditor/sprite_bank.h"
#include "spriteeditor/sprite_sheet_import.h"
#include "tests/workspace/test_workspace_file_support.h"
#include "tools/sprite_work_info.h"
#include "workspace/quillmere_doc.h"
#include "workspace/recovery_schedule.h"
#include "workspace/recovery_store.h"

#include <filesystem>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(RecoverySchedule, AMinuteAfterTheFirstChangeThenAtMostOnceAMinuteWhileChangesGoOn)
{
    struct Step
    {
        int64_t now;
        bool modified;
        uint64_t changes;
        bool due;
    };
    const Step steps[] = {
        {0, false, 0, false},       // nothing unsaved
        {1000, true, 1, false},     // the first change: a minute to wait
        {60999, true, 5, false},
        {61000, true, 5, true},     // written here
        {62000, true, 5, false},    // nothing changed since
        {90000, true, 6, false},    // changed, but the last copy is not a minute old
        {121000, true, 6, true},    // written here
        {200000, true, 6, false},   // nothing changed since
        {201000, false, 6, false},  // saved
        {202000, true, 7, false},   // a new first change: a new minute
        {262000, true, 7, true},
    };
    CRecoverySchedule schedule;
    for (const Step& step : steps) {
        EXPECT_EQ(schedule.Due(step.now, step.modified, step.changes), step.due) << "at " << step.now;
        if (step.due) schedule.Written(step.now, step.changes);
    }
}

// The workspace tests' setting with sprite work, a document, and a recovery folder of the test's.
class RecoveryTest : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        SetApplicationSpriteBank(&bank);
        GetWorkspaceHistory().SetModifiedFlag(doc.ModifiedFlag());
        root = temp.Path("recovery");
    }
    void TearDown() override
    {
        doc.SetRecoveryStore(nullptr);
        GetWorkspaceHistory().Reset();
        bank.Reset();
        SetApplicationSpriteBank(nullptr);
        WorkspaceTest::TearDown();
    }

    // A saved workspace, then unsaved work on it: a painted layer and an animation.
    void MakeUnsavedWork()
    {
        ASSERT_NE(page.CreateNewLayer("Ground", LayerSize{3, 2}), nullptr);
        original = temp.Path("level.qmws");
        ASSERT_TRUE(doc.SaveWorkspace(original.c_str()));
        GetMapLayer(0)->GetLine(1)[2] = CMapCell::Block(0, 8, 16);
        ASSERT_TRUE(ImportSpriteSheetFiles(bank, {CopyPicture("spriteeditor/heroes.png", "heroes.png")}));
        bank.AddAnimation("Walk", bank.Categories().Add("Heroes"));
        ASSERT_TRUE(doc.IsModified());
    }

    std::string Work() const { return DescribeWorkspace() + SpriteWorkInfo::Describe(bank).Text(); }

    // Runs body in a child process that writes its copy into the test's recovery folder and then
    // waits to be killed; returns the child once its copy is on disk.
    pid_t EditorThatWroteACopy()
    {
        const std::string ready = temp.Path("ready");
        std::filesystem::remove(ready);
        const pid_t child = ::fork();
        if (child == 0) {
            CRecoveryStore store(root);
            doc.SetRecoveryStore(&store);
            const bool written = store.Open() && doc.WriteRecoveryCopy(true) && store.HasCopy();
            if (written) temp.WriteFile("ready", "");
            for (;;) ::pause();
        }
        for (int i = 0; i < 500 && !std::filesystem::exists(ready); ++i) ::usleep(10000);
        EXPECT_TRUE(std::filesystem::exists(ready)) << "the child never wrote its copy";
        return child;
    }

    static void Kill(pid_t child)
    {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }

    CRecordingMetaSpritePage spritePage;
    CSpriteBank bank{&spritePage};
    CQuillmereDoc doc{&page};
    std::string root;
    std::string original;
};

// An editor killed after writing its copy leaves it behind; the next start finds it and restores
// the work as it was, unsaved and under its own name, and the copy becomes the new editor's own.
TEST_F(RecoveryTest, AKilledEditorsWorkIsRestoredAsItWas)
{
    MakeUnsavedWork();
    const std::string work = Work();
    const pid_t child = EditorThatWroteACopy();
    Kill(child);

    ASSERT_TRUE(doc.OnNewDocument());
    CRecoveryStore store(root);
    ASSERT_TRUE(store.Open());
    doc.SetRecoveryStore(&store);
    const std::vector<CRecoveryStore::Copy> orphans = store.FindOrphans();
    ASSERT_EQ(orphans.size(), 1u);
    EXPECT_EQ(orphans[0].original, original);
    EXPECT_EQ(orphans[0].title, "level");
    ASSERT_TRUE(doc.OnOpenRecovered(orphans[0]));
    EXPECT_EQ(Work(), work);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_STREQ(doc.GetWorkspacePath(), original.c_str());
    EXPECT_TRUE(store.HasCopy()) << "adopted";
    EXPECT_FALSE(std::filesystem::exists(orphans[0].folder));
    EXPECT_TRUE(store.FindOrphans().empty());
    // Saved, the work needs no copy any more.
    ASSERT_TRUE(doc.SaveWorkspace(doc.GetWorkspacePath()));
    EXPECT_FALSE(store.HasCopy());
}

// Editors that run at the same time never take each other's copies: only once an editor is gone
// is its copy offered, and then to one editor only.
TEST_F(RecoveryTest, RunningEditorsNeverTakeEachOthersCopies)
{
    MakeUnsavedWork();
    const pid_t child = EditorThatWroteACopy();
    CRecoveryStore first(root), second(root);
    ASSERT_TRUE(first.Open());
    ASSERT_TRUE(second.Open());
    EXPECT_TRUE(first.FindOrphans().empty()) << "the other editor still runs";
    Kill(child);
    EXPECT_EQ(first.FindOrphans().size(), 1u);
    EXPECT_TRUE(second.FindOrphans().empty()) << "the first editor is offering it";
}

// Saving, answering No to "Save changes", making a new workspace and closing normally all leave
// no copy behind.
TEST_F(RecoveryTest, NoCopyOutlivesSavedOrDiscardedWorkOrANormalExit)
{
    CRecoveryStore store(root);
    ASSERT_TRUE(store.Open());
    doc.SetRecoveryStore(&store);
    struct Case
    {
        const char* what;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"saved", [&] { ASSERT_TRUE(doc.SaveWorkspace(original.c_str())); }},
        {"not wanted",
         [&] {
             doc.SetSaveChangesPrompt([](const std::string&) { return CQuillmereDoc::SaveChangesAnswer::No; });
             ASSERT_TRUE(doc.SaveModified());
         }},
        {"a new workspace", [&] { ASSERT_TRUE(doc.OnNewDocument()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc.OnNewDocument();
        page.ResetMapEditor();
        MakeUnsavedWork();
        ASSERT_TRUE(doc.WriteRecoveryCopy(false));
        EXPECT_TRUE(store.WaitForCopy());
        EXPECT_TRUE(store.HasCopy());
        c.end();
        EXPECT_FALSE(store.HasCopy());
    }
    const std::string folder = store.Folder();
    store.Close();
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(std::filesystem::is_empty(root));
}

} // namespace
