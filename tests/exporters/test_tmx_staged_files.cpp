// The Tiled exporter's staged files on their own, for what an export through qmtool cannot show:
// a commit that fails half way, when a target changed after it was checked and written.
#include "exporters/tmx/staged_files.h"
#include "tests/exporters/folder_snapshot.h"
#include "tests/exporters/tmx_test_workspace.h"
#include "tests/support/temp_dir_helpers.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace {

namespace fs = std::filesystem;

// a and c hold earlier files, each with its mode; b is new. Staged in that order.
struct Folder
{
    CTestTempDir dir;
    std::string a = dir.Path("a"), b = dir.Path("b"), c = dir.Path("c");

    Folder()
    {
        dir.WriteFile("a", "old a");
        dir.WriteFile("c", "old c");
        ::chmod(a.c_str(), 0640);
        ::chmod(c.c_str(), 0604);
    }
    // Stages a, b and c; temporaries receives the name each one's temporary file got.
    bool StageAll(CStagedFiles& files)
    {
        for (const std::string* target : {&a, &b, &c}) {
            const std::set<std::string> before = FilesIn(dir.Path());
            if (!files.Stage(*target, "new " + target->substr(target->size() - 1))) return false;
            for (const std::string& name : FilesIn(dir.Path()))
                if (!before.count(name)) temporaries.push_back(dir.Path(name));
        }
        return temporaries.size() == 3;
    }
    std::vector<std::string> temporaries;
};

mode_t ModeOf(const std::string& path)
{
    struct stat s{};
    ::stat(path.c_str(), &s);
    return s.st_mode & 07777;
}

TEST(TmxStagedFiles, ACommitThatFailsHalfWayPutsEveryEarlierFileBackAndRemovesTheNewOnes)
{
    struct Case { const char* what; std::function<void(const Folder&)> change; };
    // Each change comes after the files were staged: the commit has put a in place when it fails.
    const Case cases[] = {
        {"a folder took the place of the earlier c",
         [](const Folder& f) { fs::remove(f.c); fs::create_directory(f.c); std::ofstream(f.c + "/x") << "x"; }},
        {"a folder appeared at the new b", [](const Folder& f) { fs::create_directory(f.b); }},
        {"a symbolic link took the place of the earlier c",
         [](const Folder& f) { fs::remove(f.c); fs::create_symlink("a", f.c); }},
        // Only the rename itself fails: c's earlier file, already kept aside, stays where it is.
        {"c's temporary file was removed",
         [](const Folder& f) { if (!f.temporaries.empty()) fs::remove(f.temporaries[2]); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        {
            CStagedFiles files;
            ASSERT_TRUE(folder.StageAll(files));
            c.change(folder);
            EXPECT_FALSE(files.Commit());
            EXPECT_TRUE(files.Replaced().empty());
            // The temporary files of the files not put in place go with the staged files.
        }
        // Names, bytes and modes as in a folder that only saw the change.
        Folder expected;
        c.change(expected);
        EXPECT_EQ(CFolderSnapshot(folder.dir.Path()), CFolderSnapshot(expected.dir.Path()));
        EXPECT_EQ(ReadWholeFile(folder.a), "old a");
    }
}

TEST(TmxStagedFiles, ACommitPutsEveryFileInPlaceKeepingTheModesOfTheFilesItReplaces)
{
    Folder folder;
    CStagedFiles files;
    ASSERT_TRUE(folder.StageAll(files));
    // Nothing is in place before the commit.
    EXPECT_EQ(ReadWholeFile(folder.a), "old a");
    EXPECT_FALSE(fs::exists(folder.b));
    ASSERT_TRUE(files.Commit());
    EXPECT_EQ(files.Replaced(), (std::vector<std::string>{folder.a, folder.c}));
    const mode_t umaskNow = ::umask(0);
    ::umask(umaskNow);
    struct Case { std::string path, bytes; mode_t mode; };
    const Case cases[] = {{folder.a, "new a", 0640}, {folder.b, "new b", 0666 & ~umaskNow}, {folder.c, "new c", 0604}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ReadWholeFile(c.path), c.bytes);
        EXPECT_EQ(ModeOf(c.path), c.mode);
    }
    EXPECT_EQ(FilesIn(folder.dir.Path()), (std::set<std::string>{"a", "b", "c"}));
}

} // namespace
