// The editor's side of recovery: the offer of each copy left by an editor that is gone, with its
// answers, and copies written once the schedule says so.
#include "app/shell/recovery_keeper.h"
#include "mapeditor/map_layer_registry.h"
#include "tests/app/editor_fixture.h"

#include <QDateTime>
#include <QTest>

#include <filesystem>
#include <fstream>

namespace {

class RecoveryKeeperTest : public EditorFixture
{
protected:
    // A folder as an editor that is gone leaves it: its copy (a workspace with one layer named
    // layer), a description and a lock file nobody holds.
    CRecoveryStore::Copy LeaveOrphan(const std::string& folderName, const std::string& layer, int64_t time)
    {
        const std::string folder = temp.Path("recovery/" + folderName);
        std::filesystem::create_directories(folder);
        EXPECT_NE(page->CreateNewLayer(layer, LayerSize{2, 2}), nullptr);
        const std::string copy = folder + "/" + CRecoveryStore::kCopyName;
        EXPECT_TRUE(doc.SaveWorkspace(copy.c_str()));
        doc.OnNewDocument();
        std::ofstream(folder + "/" + CRecoveryStore::kInfoName) << time << "\nlevel\n" << temp.Path("level.qmws");
        std::ofstream(folder + "/" + CRecoveryStore::kLockName);
        return CRecoveryStore::Copy{folder, copy, temp.Path("level.qmws"), "level", time};
    }

    std::unique_ptr<CRecoveryKeeper> MakeKeeper(int64_t delayMs = CRecoverySchedule::kDelayMs)
    {
        return std::make_unique<CRecoveryKeeper>(doc, std::make_unique<CRecoveryStore>(temp.Path("recovery")), delayMs);
    }
};

TEST_F(RecoveryKeeperTest, EachCopyLeftBehindIsOfferedAndTheAnswerDecides)
{
    const int64_t time = QDateTime(QDate(2026, 12, 17), QTime(22, 5)).toSecsSinceEpoch();
    const CRecoveryStore::Copy declined = LeaveOrphan("1-a", "Declined", time);
    const CRecoveryStore::Copy restored = LeaveOrphan("2-b", "Restored", time + 60);
    messages.QueueAnswer(false);
    messages.QueueAnswer(true);
    std::unique_ptr<CRecoveryKeeper> keeper = MakeKeeper();
    keeper->OfferOrphans();

    ASSERT_EQ(messages.Count(), 2u);
    EXPECT_EQ(messages.Messages()[0].text,
              "Quillmere did not close normally. Restore the unsaved changes to level from 2026-12-17 22:05?");
    EXPECT_TRUE(messages.Messages()[0].IsQuestion());
    EXPECT_FALSE(std::filesystem::exists(declined.folder)) << "No deletes the copy";
    EXPECT_FALSE(std::filesystem::exists(restored.folder)) << "Yes takes the copy over";
    EXPECT_NE(FindMapLayer("Restored"), nullptr);
    EXPECT_EQ(FindMapLayer("Declined"), nullptr);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetWorkspacePath(), temp.Path("level.qmws"));
    EXPECT_TRUE(keeper->Store().HasCopy());

    // A normal exit leaves nothing.
    keeper->Close();
    EXPECT_TRUE(std::filesystem::is_empty(temp.Path("recovery")));
}

TEST_F(RecoveryKeeperTest, UnsavedWorkIsCopiedWhenTheScheduleSaysSo)
{
    std::unique_ptr<CRecoveryKeeper> keeper = MakeKeeper(0);
    keeper->Tick();
    EXPECT_FALSE(keeper->Store().HasCopy()) << "nothing unsaved";
    ASSERT_NE(page->CreateNewLayer("Ground", LayerSize{2, 2}), nullptr);
    keeper->Tick();
    EXPECT_TRUE(keeper->Store().WaitForCopy());
    EXPECT_TRUE(keeper->Store().HasCopy());
    // The timer asks by itself.
    doc.SetModifiedFlag(false);
    keeper->Tick();
    keeper->Store().RemoveCopy();
    ASSERT_NE(page->CreateNewLayer("Sky", LayerSize{2, 2}), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return keeper->Store().HasCopy(); }, 3 * CRecoveryKeeper::kTickMs));
    keeper->Close();
}

} // namespace
