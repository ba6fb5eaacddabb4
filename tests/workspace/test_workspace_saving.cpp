// Saving never loses the user's work: how a workspace file is replaced, and how its backups survive
// saves that fail.
#include "history/workspace_history.h"
#include "mapeditor/map_page_logic.h"
#include "tests/support/service_scope_helpers.h"
#include "tests/support/temp_dir_helpers.h"
#include "tests/workspace/saving_support.h"
#include "tests/workspace/workspace_file_bytes.h"
#include "workspace/chunk_file.h"
#include "workspace/quillmere_doc.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using qmws::Chunk;
using qmws::Header;
using qmws::kWorkspaceType;

// The expected bytes come from the test helpers, not from CChunkFile, so a mistake in its writing
// can't cancel itself out. The 1 and the 7 match the arguments in WriteSmallFile.
const std::string kNewBytes = Header(1) + Chunk(7, "new content");

// Writes kNewBytes to path: "written", or "failed: " and the reason.
std::string WriteSmallFile(const std::string& path)
{
    CChunkFile file(kWorkspaceType, 1);
    // The 11 is the length of "new content" without its terminating zero.
    if (!file.AddChunk(7) || !file.AppendToChunk("new content", 11)) return "not built";
    return file.Write(path.c_str()) ? "written" : "failed: " + file.GetErrorText();
}

struct stat StatOf(const std::string& path)
{
    // Zeroed first: the function returns a value, so it can only use EXPECT, and after a failed
    // stat the caller goes on with zeros.
    struct stat info{};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info;
}

// A scratch directory that the unprivileged user of RunUnprivileged may use as its own.
class SavingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.IsValid());
        ASSERT_TRUE(HandToUnprivileged(temp.Path()));
        const std::string dir = temp.Path();
        // Being handed the directory is not enough, as a parent directory may still bar the other
        // user. Write and search permission are both needed to create and rename files in it.
        const std::string reach = RunUnprivileged(
            [&dir] { return access(dir.c_str(), R_OK | W_OK | X_OK) == 0 ? "ok" : std::strerror(errno); });
        // Skipping returns from this SetUp only; a derived SetUp has to ask IsSkipped before it
        // carries on.
        if (reach != "ok") GTEST_SKIP() << "the scratch directory is out of an unprivileged user's reach: " << reach;
    }
    // Lifts the simulated limit even when a test stopped before its own reset, so that it can't
    // leak into the next one.
    void TearDown() override { CChunkFile::SimulateDiskFull(-1); }

    // A new directory in the scratch directory, handed to the unprivileged user; its path with '/'.
    std::string NewDirectory(const std::string& name)
    {
        const std::string dir = temp.Path(name);
        EXPECT_TRUE(std::filesystem::create_directory(dir)) << dir;
        EXPECT_TRUE(HandToUnprivileged(dir)) << dir;
        return dir + "/";
    }

    CTestTempDir temp;
};

TEST_F(SavingTest, NamesUpToTheFileNameLimitAreWrittenAndReplaced)
{
    // With a limit of 255 bytes, a temporary name made by adding a few characters to the file's
    // own would fit at 245 but not at 255.
    for (size_t length : {245u, 250u, 255u}) {
        SCOPED_TRACE(length);
        const std::string dir = NewDirectory("n" + std::to_string(length));
        // ".qmws" takes 5 bytes, so a length of 250 means 245 times 'n' and the extension.
        const std::string name = std::string(length - 5, 'n') + ".qmws";
        EXPECT_EQ(WriteSmallFile(dir + name), "written"); // a new file
        // Cutting the file to 3 bytes makes the second write visible; otherwise the bytes of the
        // first would pass the comparison below even if nothing had been replaced.
        std::filesystem::resize_file(dir + name, 3);
        EXPECT_EQ(WriteSmallFile(dir + name), "written"); // and one that is replaced
        EXPECT_EQ(ReadWholeFile(dir + name), kNewBytes);
        // The workspace is the sole entry, so neither write left a temporary file.
        EXPECT_EQ(EntryNames(dir), std::set<std::string>{name});
    }
}

TEST_F(SavingTest, TheReplacedFileKeepsItsModeOwnerAndGroup)
{
    struct Row
    {
        const char* what;
        mode_t mode;
        bool ownedByAnother;
        bool needsRoot; // to give the file away, or to write a read-only file in place
    };
    const Row rows[] = {
        {"private file", 0600, false, false},
        {"file shared with the group", 0640, false, false},
        {"read-only file, which root may write in place", 0444, false, true},
        {"another user's file", 0664, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Leaves out this row alone; the remaining rows still run for an ordinary user.
        if (row.needsRoot && !RunningAsRoot()) continue;
        const std::string path = temp.WriteFile("level.qmws", "old");
        ASSERT_EQ(chmod(path.c_str(), row.mode), 0);
        if (row.ownedByAnother) {
            // Root does the saving in this row, so a new file simply renamed over the old one
            // would end up as root's.
            ASSERT_EQ(chown(path.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
        }
        // Taken after chmod and chown, so that it holds the mode and owner the save has to keep.
        const struct stat before = StatOf(path);

        EXPECT_EQ(WriteSmallFile(path), "written");
        const struct stat after = StatOf(path);
        EXPECT_EQ(ReadWholeFile(path), kNewBytes);
        // The mask drops the file type from st_mode and keeps the permission, set-id and sticky
        // bits.
        EXPECT_EQ(after.st_mode & 07777, row.mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(EntryNames(temp.Path()), std::set<std::string>{"level.qmws"});
        // The next row must start from a new file, not one with this row's mode and owner.
        std::filesystem::remove(path);
    }
}

// The rule is what a write in place would do for the user: the directory's permission, which is
// all a rename needs, must not let a save take over a file the user may not write.
TEST_F(SavingTest, AFileTheUserMayNotWriteIsNotReplaced)
{
    struct Row
    {
        const char* what;
        mode_t mode;
        bool ownedByAnother; // root's own file, seen by the unprivileged user; needs root
        const char* outcome;
    };
    // The unprivileged user owns the directory in all rows, so a rename would succeed in each. The
    // outcome must follow the file's own permissions: 0644 owned by another user fails, 0666 owned
    // by the same user is written.
    const Row rows[] = {
        {"the user's read-only file", 0444, false, "failed: Permission denied"},
        {"another user's file the user may only read", 0644, true, "failed: Permission denied"},
        {"another user's file that everyone may write", 0666, true, "written"},
        {"the user's own writable file", 0640, false, "written"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.ownedByAnother && !RunningAsRoot()) continue;
        const std::string path = temp.WriteFile("level.qmws", "old");
        ASSERT_EQ(chmod(path.c_str(), row.mode), 0);
        // A file that is not handed over stays with root, since such rows run only as root.
        if (!row.ownedByAnother) {
            ASSERT_TRUE(HandToUnprivileged(path));
        }

        EXPECT_EQ(RunUnprivileged([&path] { return WriteSmallFile(path); }), row.outcome);
        const bool written = std::string(row.outcome) == "written";
        // A refused save must leave the old text whole, not truncated or partly written.
        EXPECT_EQ(ReadWholeFile(path), written ? kNewBytes : "old");
        EXPECT_EQ(StatOf(path).st_mode & 07777, row.mode);
        EXPECT_EQ(EntryNames(temp.Path()), std::set<std::string>{"level.qmws"});
        std::filesystem::remove(path);
    }
}

// Where a step runs: here, as an unprivileged user, or under a file size limit of a few bytes.
enum class Runner { Here, Unprivileged, FileSizeLimit };

// Returns the text that body produced, whichever way it ran, so a table row can choose the runner
// and compare one string.
std::string RunAs(Runner runner, const std::function<std::string()>& body)
{
    switch (runner) {
    case Runner::Unprivileged: return RunUnprivileged(body);
    // Four bytes are fewer than the nine of "version 3", so copying a seeded workspace fails
    // partway.
    case Runner::FileSizeLimit: return RunWithFileSizeLimit(4, body);
    case Runner::Here: break;
    }
    return body();
}

// Newest first: entry i belongs to "version 2 - i", one step older for each place.
const char* const kGenerations[] = {"level.bak", "level.ba1", "level.ba2"};
const char* const kGenerationContents[] = {"version 2", "version 1", "version 0"};

// The workspace "version 3" and its three backups, made in dir.
void SeedGenerations(const std::string& dir)
{
    std::filesystem::remove(dir + "level.qmws");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next step. It is 9 bytes without a newline, a size that the simulated disk limits count on.
    std::ofstream(dir + "level.qmws") << "version 3";
    for (int i = 0; i < 3; ++i) std::ofstream(dir + kGenerations[i]) << kGenerationContents[i];
}

// Checks the workspace by name only, because one caller turns level.qmws into a folder; its
// content is left to the callers.
void ExpectGenerationsKept(const std::string& dir)
{
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadWholeFile(dir + kGenerations[i]), kGenerationContents[i]) << kGenerations[i];
    EXPECT_EQ(EntryNames(dir), (std::set<std::string>{"level.qmws", "level.bak", "level.ba1", "level.ba2"}));
}

TEST_F(SavingTest, AFailedBackupLeavesEveryGenerationAsItWas)
{
    struct Row
    {
        const char* what;
        Runner runner;
        int64_t diskBytes; // simulated free space, -1 for none
        std::function<void(const std::string& dir)> arrange;
    };
    const auto nothing = [](const std::string&) {};
    // Two rows break the copy itself, 4 bytes into a 9-byte file; the third lets the copy fit and
    // blocks the shifting of the generations instead.
    const Row rows[] = {
        {"disk full while copying", Runner::Here, 4, nothing},
        {"file size limit while copying", Runner::FileSizeLimit, -1, nothing},
        {"a folder where the oldest generation goes", Runner::Here, -1,
         [](const std::string& dir) {
             std::filesystem::remove(dir + "level.ba2");
             // The inner "keep" makes the folder non-empty, so neither a rename onto it nor a
             // plain remove can clear it away.
             std::filesystem::create_directories(dir + "level.ba2/keep");
         }},
    };
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string dir = NewDirectory("row" + std::to_string(index++));
        SeedGenerations(dir);
        row.arrange(dir);
        const std::string path = dir + "level.qmws";
        // The limit surrounds the backup alone and is lifted before the results are read.
        CChunkFile::SimulateDiskFull(row.diskBytes);
        const std::string outcome = RunAs(row.runner, [&path] {
            return CQuillmereDoc::MakeBackup(path.c_str(), nullptr, "bak", 3) ? "made" : "failed";
        });
        CChunkFile::SimulateDiskFull(-1);
        EXPECT_EQ(outcome, "failed");
        EXPECT_EQ(ReadWholeFile(path), "version 3");
        EXPECT_EQ(ReadWholeFile(dir + "level.bak"), "version 2");
        EXPECT_EQ(ReadWholeFile(dir + "level.ba1"), "version 1");
        // level.ba2 is compared by name only, since it is a folder in the last row.
        EXPECT_EQ(EntryNames(dir), (std::set<std::string>{"level.qmws", "level.bak", "level.ba1", "level.ba2"}));
    }
}

// The document over a headless Maps page holding one layer, with recorded messages.
class DocSavingTest : public SavingTest, protected CTestServices
{
protected:
    void SetUp() override
    {
        SavingTest::SetUp();
        // A skip in the base SetUp doesn't stop this one, which would otherwise go on to fill the
        // page for a test that won't run.
        if (IsSkipped()) return;
        GetWorkspaceHistory().SetModifiedFlag(doc.ModifiedFlag());
        ASSERT_NE(page.CreateNewLayer("Ground", LayerSize{1, 1}), nullptr);
    }
    // The history is reached through a global function and outlives the fixture, so it has to let
    // go of the document's flag before doc is destroyed.
    void TearDown() override
    {
        SavingTest::TearDown();
        page.ResetMapEditor();
        GetWorkspaceHistory().Reset();
        GetWorkspaceHistory().SetModifiedFlag(nullptr);
    }

    // Saves through the document, answering a question with answer: the result ("true"/"false"),
    // then one line per message, "? " for a question and "! " for a report.
    std::string Save(const std::string& path, bool answer = false)
    {
        // Earlier messages are cleared so that the outcome describes this save alone.
        messages.Clear();
        messages.QueueAnswer(answer);
        std::string outcome = doc.OnSaveDocument(path.c_str()) ? "true" : "false";
        for (const UserMessage& message : messages.Messages())
            outcome += (message.IsQuestion() ? "\n? " : "\n! ") + message.text;
        return outcome;
    }

    // Starts with a line break and "? " so that it can be appended to "true" or "false" exactly as
    // Save builds its outcome. file is the path of the backup, not of the workspace.
    static std::string BackupQuestion(const std::string& file, const char* reason)
    {
        return "\n? ERROR : Can't create backup file ! Save anyway ?\n" + file + " : " + reason;
    }
    static std::string SaveError(const std::string& path, const char* reason)
    {
        return "\n! ERROR : Can't save the workspace " + path + " : " + reason;
    }

    // Declared before doc, which takes its address, and therefore destroyed after it.
    CMapPageLogic page;
    CQuillmereDoc doc{&page};
};

// The first save finds nothing to back up. The second puts versions[0] in .bak, the third moves it
// to .ba1 and the fourth to .ba2, with versions[1] and versions[2] following behind.
TEST_F(DocSavingTest, SavesKeepThreePreviousVersionsWithTheWorkspacesMode)
{
    const std::string path = temp.Path("level1.qmws");
    std::vector<std::string> versions;
    for (const char* layer : {"First", "Second", "Third", "Fourth"}) {
        // Another layer before each save gives every version different bytes, so a backup in the
        // wrong place is noticed.
        ASSERT_NE(page.CreateNewLayer(layer, LayerSize{1, 1}), nullptr);
        EXPECT_EQ(Save(path), "true");
        versions.push_back(ReadWholeFile(path));
        // A private workspace: its backups must not show others what it hides.
        if (versions.size() == 1) {
            // Set once, after the first save: the later saves have to carry 0640 over to the
            // workspace and to each new backup.
            ASSERT_EQ(chmod(path.c_str(), 0640), 0);
        }
    }
    EXPECT_EQ(ReadWholeFile(temp.Path("level1.bak")), versions[2]);
    EXPECT_EQ(ReadWholeFile(temp.Path("level1.ba1")), versions[1]);
    EXPECT_EQ(ReadWholeFile(temp.Path("level1.ba2")), versions[0]);
    for (const char* name : {"level1.qmws", "level1.bak", "level1.ba1", "level1.ba2"})
        EXPECT_EQ(StatOf(temp.Path(name)).st_mode & 07777, 0640u) << name;
    EXPECT_EQ(EntryNames(temp.Path()), (std::set<std::string>{"level1.qmws", "level1.bak", "level1.ba1", "level1.ba2"}));
}

// Three attempts each: a save that fails at any step leaves the workspace and every backup as they
// were, and no temporary file behind.
TEST_F(DocSavingTest, AFailedSaveLeavesTheWorkspaceAndEveryBackupAsTheyWere)
{
    struct Row
    {
        const char* what;
        Runner runner;
        int64_t diskBytes; // simulated free space, -1 for none
        bool answer;       // to the backup question
        std::string outcome;
    };
    // The directories are made before the table, because the expected messages contain their
    // paths.
    const int rowCount = 6;
    std::vector<std::string> dirs;
    for (int i = 0; i < rowCount; ++i) dirs.push_back(NewDirectory("row" + std::to_string(i)));
    auto workspace = [&dirs](int row) { return dirs[size_t(row)] + "level.qmws"; };
    auto newest = [&dirs](int row) { return dirs[size_t(row)] + "level.bak"; };
    const char* const full = "No space left on device";
    // A declined backup question gives "true" although nothing was written, while a failed write
    // gives "false". With 9 + 8 bytes free, the copy of "version 3" uses 9 and leaves 8 for a
    // 16-byte header, so that row fails after a complete backup copy and the older generations
    // must still not have moved.
    const Row rows[rowCount] = {
        {"the workspace became a folder", Runner::Here, -1, false, "false" + SaveError(workspace(0), "Is a directory")},
        {"disk full while copying the backup, saved anyway", Runner::Here, 4, true,
         "false" + BackupQuestion(newest(1), full) + SaveError(workspace(1), full)},
        {"disk full while copying the backup, not saved", Runner::Here, 4, false, "true" + BackupQuestion(newest(2), full)},
        // The backup copy fits, the workspace's 16-byte header does not.
        {"disk full while writing the workspace", Runner::Here, 9 + 8, false, "false" + SaveError(workspace(3), full)},
        {"file size limit while copying the backup", Runner::FileSizeLimit, -1, false,
         "true" + BackupQuestion(newest(4), "File too large")},
        {"the user's read-only workspace", Runner::Unprivileged, -1, false,
         "false" + SaveError(workspace(5), "Permission denied")},
    };
    for (int i = 0; i < rowCount; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.what);
        const std::string& dir = dirs[size_t(i)];
        SeedGenerations(dir);
        if (row.runner == Runner::Unprivileged) {
            for (const char* name : {"level.qmws", "level.bak", "level.ba1", "level.ba2"}) {
                ASSERT_TRUE(HandToUnprivileged(dir + name));
                ASSERT_EQ(chmod((dir + name).c_str(), 0444), 0);
            }
        }
        if (i == 0) {
            // The seeded file has to go first, since a directory can't be created under its name;
            // the three backups stay.
            std::filesystem::remove(workspace(0));
            std::filesystem::create_directory(workspace(0));
        }
        // A save that shifted the backups before failing would lose one generation per attempt,
        // and after three attempts none of the seeded ones would be left.
        for (int attempt = 1; attempt <= 3; ++attempt) {
            SCOPED_TRACE(attempt);
            // Set again for each attempt, so that all three start with the same free space.
            CChunkFile::SimulateDiskFull(row.diskBytes);
            const std::string path = workspace(i);
            const std::string outcome = RunAs(row.runner, [this, &path, &row] { return Save(path, row.answer); });
            CChunkFile::SimulateDiskFull(-1);
            EXPECT_EQ(outcome, row.outcome);
            ExpectGenerationsKept(dir);
            if (i == 0) {
                EXPECT_TRUE(std::filesystem::is_directory(workspace(0)));
            } else {
                EXPECT_EQ(ReadWholeFile(workspace(i)), "version 3");
            }
        }
    }
    // No row has written the workspace, so the changes still count as unsaved, even where
    // OnSaveDocument returned true because the user declined.
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(DocSavingTest, WorkspacesWithLongNamesSaveAndKeepTheirBackups)
{
    struct Row
    {
        const char* what;
        std::string stem;
        std::string extension;
    };
    // The backup name swaps the extension for ".bak": 250 + 4 = 254 bytes still fit in 255, but a
    // stem of 255 bytes would need 259.
    const Row rows[] = {
        {"245-byte name", std::string(240, 'a'), ".qmws"},
        {"255-byte name", std::string(250, 'b'), ".qmws"},
        // Its backup name would pass the limit: the user is told so before anything is replaced.
        {"255-byte name without extension", std::string(255, 'c'), ""},
    };
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string dir = NewDirectory("long" + std::to_string(index++));
        const std::string name = row.stem + row.extension;
        const std::string path = dir + name;
        // There is no earlier version to back up yet, so even the name without an extension brings
        // no question.
        EXPECT_EQ(Save(path), "true");
        const std::string first = ReadWholeFile(path);
        EXPECT_FALSE(first.empty());
        // Changes the content, so that the second save can be told from the first.
        ASSERT_NE(page.CreateNewLayer(row.what, LayerSize{1, 1}), nullptr);

        const bool backupFits = !row.extension.empty();
        const std::string backup = row.stem + ".bak";
        // The answer is yes, so the row whose backup can't be made is still saved after the
        // question; the other rows must not ask at all.
        EXPECT_EQ(Save(path, true), backupFits ? "true" : "true" + BackupQuestion(dir + backup, "File name too long"));
        EXPECT_NE(ReadWholeFile(path), first);
        if (backupFits) {
            EXPECT_EQ(ReadWholeFile(dir + backup), first);
            // Two saves make one backup, so no .ba1 may appear.
            EXPECT_EQ(EntryNames(dir), (std::set<std::string>{name, backup}));
        } else {
            EXPECT_EQ(EntryNames(dir), std::set<std::string>{name});
        }
    }
}

} // namespace
