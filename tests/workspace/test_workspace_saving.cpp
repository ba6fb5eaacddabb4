// Saving never loses the user's work: how a workspace file is replaced.
#include "tests/support/temp_dir_helpers.h"
#include "tests/workspace/saving_support.h"
#include "tests/workspace/workspace_file_bytes.h"
#include "workspace/chunk_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using qmws::Chunk;
using qmws::Header;
using qmws::kWorkspaceType;

const std::string kNewBytes = Header(1) + Chunk(7, "new content");

// Writes kNewBytes to path: "written", or "failed: " and the reason.
std::string WriteSmallFile(const std::string& path)
{
    CChunkFile file(kWorkspaceType, 1);
    if (!file.AddChunk(7) || !file.AppendToChunk("new content", 11)) return "not built";
    return file.Write(path.c_str()) ? "written" : "failed: " + file.GetErrorText();
}

struct stat StatOf(const std::string& path)
{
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
        const std::string reach = RunUnprivileged(
            [&dir] { return access(dir.c_str(), R_OK | W_OK | X_OK) == 0 ? "ok" : std::strerror(errno); });
        if (reach != "ok") GTEST_SKIP() << "the scratch directory is out of an unprivileged user's reach: " << reach;
    }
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
    for (size_t length : {245u, 250u, 255u}) {
        SCOPED_TRACE(length);
        const std::string dir = NewDirectory("n" + std::to_string(length));
        const std::string name = std::string(length - 5, 'n') + ".qmws";
        EXPECT_EQ(WriteSmallFile(dir + name), "written"); // a new file
        std::filesystem::resize_file(dir + name, 3);
        EXPECT_EQ(WriteSmallFile(dir + name), "written"); // and one that is replaced
        EXPECT_EQ(ReadWholeFile(dir + name), kNewBytes);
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
        if (row.needsRoot && !RunningAsRoot()) continue;
        const std::string path = temp.WriteFile("level.qmws", "old");
        ASSERT_EQ(chmod(path.c_str(), row.mode), 0);
        if (row.ownedByAnother) {
            ASSERT_EQ(chown(path.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
        }
        const struct stat before = StatOf(path);

        EXPECT_EQ(WriteSmallFile(path), "written");
        const struct stat after = StatOf(path);
        EXPECT_EQ(ReadWholeFile(path), kNewBytes);
        EXPECT_EQ(after.st_mode & 07777, row.mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(EntryNames(temp.Path()), std::set<std::string>{"level.qmws"});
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
        if (!row.ownedByAnother) {
            ASSERT_TRUE(HandToUnprivileged(path));
        }

        EXPECT_EQ(RunUnprivileged([&path] { return WriteSmallFile(path); }), row.outcome);
        const bool written = std::string(row.outcome) == "written";
        EXPECT_EQ(ReadWholeFile(path), written ? kNewBytes : "old");
        EXPECT_EQ(StatOf(path).st_mode & 07777, row.mode);
        EXPECT_EQ(EntryNames(temp.Path()), std::set<std::string>{"level.qmws"});
        std::filesystem::remove(path);
    }
}

} // namespace
