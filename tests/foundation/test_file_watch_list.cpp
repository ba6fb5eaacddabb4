/*
 * Tests a list that watches files for changes and also looks up file names in search directories.
 * The watch tests register real temporary files with a recording listener, set modification times
 * by hand instead of waiting, and call CheckForChanges, whose result counts the notices given. The
 * lookup tests cover how directories are normalized and compared, and which names are found. The
 * two sides meet in AddWatch, which also records the file's folder as a search directory. A last
 * test swaps the process-wide list.
 */
#include "foundation/file_watch_list.h"
#include "foundation/file_watch_listener.h"

#include "tests/support/temp_dir_helpers.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace {

// Sets a file's modification time to sec seconds and nsec nanoseconds.
void SetModificationTime(const std::string& path, long sec, long nsec)
{
    // The first entry is the access time and the second the modification time; both get the same
    // value.
    timespec times[2] = {{sec, nsec}, {sec, nsec}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, 0));
}

// A std::string must not be built from a null pointer, so null text reads as empty.
std::string Text(const CStringBuf& s) { return s.Text() ? s.Text() : ""; }

// Records the notices it gets; an optional action runs inside OnFileChanged.
class RecordingListener : public CFileWatchListener
{
public:
    void OnFileChanged(int32_t id) override
    {
        // The id is recorded before the action runs, so the notice is kept even when the action
        // removes that very watch.
        changed.push_back(id);
        if (onChanged) onChanged(id);
    }
    void OnFileMissing(int32_t id) override { missing.push_back(id); }

    std::vector<int32_t> changed, missing;
    std::function<void(int32_t)> onChanged;
};

class FileWatchListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(one.IsValid());
        ASSERT_TRUE(two.IsValid());
    }

    CTestTempDir one, two;
    CFileWatchList list;
    RecordingListener listener;
};

TEST(FileWatchListNormalForm, DirectoriesUseSlashesKeepCaseAndEndWithASlash)
{
    // Empty and null text both mean the current directory. "/" already ends with a slash and must
    // not turn into "//".
    struct Case
    {
        const char* directory;
        const char* normal;
    } cases[] = {
        {"", "./"},
        {nullptr, "./"},
        {"/Art/Tiles", "/Art/Tiles/"},
        {"/Art/Tiles/", "/Art/Tiles/"},
        {"C:\\Art\\Tiles", "C:/Art/Tiles/"},
        {"C:\\ART\\", "C:/ART/"},
        {"rel\\dir/", "rel/dir/"},
        {"/", "/"},
    };
    for (const Case& c : cases) {
        CStringBuf normal;
        ASSERT_TRUE(CFileWatchList::NormalizeDirectory(c.directory, normal));
        // Streaming a null character pointer is undefined, so the null row prints a word instead.
        EXPECT_EQ(c.normal, Text(normal)) << (c.directory ? c.directory : "(null)");
    }
}

TEST_F(FileWatchListTest, AddWatchRecordsTheFileNameAndItsDirectoryOnce)
{
    std::string first = one.WriteFile("Tiles.PCX", "x");
    std::string second = one.WriteFile("other.pcx", "x");
    std::string bare = one.WriteFile("noext", "x");

    int32_t id = list.AddWatch(first.c_str(), 0xCAFE0001, &listener);
    ASSERT_GT(id, 0);
    EXPECT_GT(list.AddWatch(second.c_str(), 0, &listener), id);
    int32_t bareId = list.AddWatch(bare.c_str(), 0, &listener);
    ASSERT_GT(bareId, 0);

    CStringBuf name;
    ASSERT_TRUE(list.GetWatchedFileName(id, name));
    EXPECT_EQ("Tiles.PCX", Text(name));
    ASSERT_TRUE(list.GetWatchedFileName(bareId, name));
    EXPECT_EQ("noext.", Text(name)); // a file without extension keeps the dot
    // Three watched files share one folder, which is recorded a single time.
    ASSERT_EQ(1, list.GetSearchDirectoryCount());
    EXPECT_EQ(one.Path() + "/", Text(*list.GetSearchDirectory(0)));
    // An index equal to the count, or below 0, gives null.
    EXPECT_EQ(nullptr, list.GetSearchDirectory(1));
    EXPECT_EQ(nullptr, list.GetSearchDirectory(-1));
}

TEST_F(FileWatchListTest, AMissingFileIsRefusedButUsesUpAnId)
{
    std::string present = one.WriteFile("a.pcx", "x");
    int32_t before = list.AddWatch(present.c_str(), 0, &listener);
    ASSERT_GT(before, 0);
    EXPECT_EQ(-1, list.AddWatch(one.Path("missing.pcx").c_str(), 0, &listener));
    EXPECT_EQ(-1, list.AddWatch(nullptr, 0, &listener));
    // Two calls were refused but one id is gone: the missing file took before + 1 and the null
    // path took none.
    EXPECT_EQ(before + 2, list.AddWatch(present.c_str(), 0, &listener));
    // The same file may be watched twice, and refused files do not count.
    EXPECT_EQ(2, list.GetWatchCount());
}

TEST_F(FileWatchListTest, SearchDirectoriesCompareByNormalFormAndAllowDuplicates)
{
    ASSERT_TRUE(list.AddSearchDirectory(CStringBuf("C:\\Art")));
    ASSERT_TRUE(list.AddSearchDirectory(CStringBuf("/data/")));
    // This is the first directory in another spelling. It is still added as a third entry, and
    // searches answer with the first match, index 0.
    ASSERT_TRUE(list.AddSearchDirectory(CStringBuf("C:/Art/")));
    struct Case
    {
        const char* directory;
        int32_t index;
    } cases[] = {
        {"C:/Art", 0}, {"C:\\Art\\", 0}, {"c:/art/", -1}, {"/data", 1}, {"/dat", -1}, {"", -1},
    };
    // Case matters, so "c:/art/" is not found. "/dat" is only the beginning of an entry, and the
    // empty text stands for "./", which was not added.
    for (const Case& c : cases) EXPECT_EQ(c.index, list.FindSearchDirectory(CStringBuf(c.directory))) << c.directory;
    EXPECT_EQ(3, list.GetSearchDirectoryCount());
}

TEST_F(FileWatchListTest, FindFileTriesTheSearchDirectoriesInOrder)
{
    one.WriteFile("both.pcx", "1");
    two.WriteFile("both.pcx", "2");
    two.WriteFile("second.pcx", "2");
    std::filesystem::create_directory(one.Path("folder.pcx"));
    ASSERT_TRUE(list.AddSearchDirectory(CStringBuf(one.Path().c_str())));
    ASSERT_TRUE(list.AddSearchDirectory(CStringBuf(two.Path().c_str())));

    struct Case
    {
        const char* name;
        std::string found; // empty: not found
    } cases[] = {
        {"both.pcx", one.Path("both.pcx")},
        {"second.pcx", two.Path("second.pcx")},
        {"absent.pcx", ""},
        {"folder.pcx", ""},   // a directory is not a picture file
        {"", ""},
        {"../both.pcx", ""},  // names from workspace files never leave the search directories
        {"sub\\x.pcx", ""},
    };
    for (const Case& c : cases) {
        // The starting text shows whether a failed search leaves the caller's path untouched.
        CStringBuf path("unchanged");
        EXPECT_EQ(!c.found.empty(), list.FindFile(c.name, path)) << c.name;
        EXPECT_EQ(c.found.empty() ? "unchanged" : c.found, Text(path)) << c.name;
    }
    CStringBuf path;
    EXPECT_FALSE(list.FindFile(nullptr, path));
}

TEST_F(FileWatchListTest, GetFullPathFindsTheWatchedNameThroughTheDirectories)
{
    std::string inTwo = two.WriteFile("t.pcx", "2");
    one.WriteFile("t.pcx", "1");
    // This folder is added before AddWatch records the other one, so it comes first in the search
    // order. The lookup uses only the watched file's name, which is why it ends at a different
    // file from the one registered.
    ASSERT_TRUE(list.AddSearchDirectory(CStringBuf(one.Path().c_str())));
    int32_t id = list.AddWatch(inTwo.c_str(), 0, &listener);
    ASSERT_GT(id, 0);
    CStringBuf path;
    ASSERT_TRUE(list.GetFullPath(id, path));
    EXPECT_EQ(one.Path("t.pcx"), Text(path)); // the earlier directory wins
    EXPECT_FALSE(list.GetFullPath(id + 100, path));
    EXPECT_TRUE(list.RemoveWatch(id));
    EXPECT_FALSE(list.RemoveWatch(id));
    EXPECT_FALSE(list.GetWatchedFileName(id, path));
}

TEST_F(FileWatchListTest, AChangedTimeNotifiesOnceEvenWhenOnlyNanosecondsDiffer)
{
    std::string file = one.WriteFile("w.pcx", "x");
    // The time is set before AddWatch, because the list compares later times with the one it found
    // when the watch was added.
    SetModificationTime(file, 1000, 100);
    int32_t id = list.AddWatch(file.c_str(), 0, &listener);
    ASSERT_GT(id, 0);

    EXPECT_EQ(0, list.CheckForChanges());
    SetModificationTime(file, 1000, 101);
    EXPECT_EQ(1, list.CheckForChanges());
    // The check that reports a change also takes over the new time, so the next one stays silent.
    EXPECT_EQ(0, list.CheckForChanges());
    SetModificationTime(file, 999, 101); // going back in time is a change too
    EXPECT_EQ(1, list.CheckForChanges());
    EXPECT_EQ((std::vector<int32_t>{id, id}), listener.changed);
    EXPECT_TRUE(listener.missing.empty());
}

TEST_F(FileWatchListTest, AMissingFileNotifiesOnEveryCheck)
{
    std::string file = one.WriteFile("gone.pcx", "x");
    int32_t id = list.AddWatch(file.c_str(), 0, &listener);
    ASSERT_GT(id, 0);
    std::filesystem::remove(file);
    EXPECT_EQ(1, list.CheckForChanges());
    // A file that is still missing is reported again, whereas a change is reported once.
    EXPECT_EQ(1, list.CheckForChanges());
    EXPECT_EQ((std::vector<int32_t>{id, id}), listener.missing);
    EXPECT_TRUE(listener.changed.empty());
}

TEST_F(FileWatchListTest, EntriesWithoutListenerAreCheckedSilently)
{
    std::string file = one.WriteFile("quiet.pcx", "x");
    SetModificationTime(file, 50, 0);
    ASSERT_GT(list.AddWatch(file.c_str(), 0, nullptr), 0);
    SetModificationTime(file, 60, 0);
    // The result counts notices given, not differences found, so without a listener a change and a
    // removal both give 0.
    EXPECT_EQ(0, list.CheckForChanges());
    std::filesystem::remove(file);
    EXPECT_EQ(0, list.CheckForChanges());
}

TEST_F(FileWatchListTest, AListenerThatReRegistersPushesTheNextEntryToTheNextCheck)
{
    std::string a = one.WriteFile("a.pcx", "x");
    std::string b = one.WriteFile("b.pcx", "x");
    SetModificationTime(a, 10, 0);
    SetModificationTime(b, 10, 0);
    RecordingListener reloader, other;
    int32_t idA = list.AddWatch(a.c_str(), 0, &reloader);
    int32_t idB = list.AddWatch(b.c_str(), 0, &other);
    ASSERT_GT(idA, 0);
    ASSERT_GT(idB, 0);
    int32_t newIdA = -1;
    // The list starts as a, b. While the check is at position 0 this action removes a, so b slides
    // into position 0 and the new watch goes to position 1. The check moves on to position 1,
    // finds the new a with its time of 20 already recorded, and ends without having looked at b.
    reloader.onChanged = [&](int32_t id) {
        EXPECT_TRUE(list.RemoveWatch(id));
        newIdA = list.AddWatch(a.c_str(), 0, &reloader); // as a reloading tile set does
    };
    SetModificationTime(a, 20, 0);
    SetModificationTime(b, 20, 0);

    EXPECT_EQ(1, list.CheckForChanges()); // b moved into a's place and waits; the new a matches
    EXPECT_EQ((std::vector<int32_t>{idA}), reloader.changed);
    EXPECT_TRUE(other.changed.empty());
    // Since b was passed over, its old time is still recorded, and this check finds the
    // difference: the notice comes late but is not lost.
    EXPECT_EQ(1, list.CheckForChanges());
    EXPECT_EQ((std::vector<int32_t>{idB}), other.changed);
    EXPECT_EQ(1u, reloader.changed.size());
    // Watching a again gives a new id, so whoever registers anew must keep the returned id and
    // drop the old one.
    EXPECT_GT(newIdA, idB);
}

TEST(FileWatchListProcessWide, AnInstalledListReplacesTheDefaultForItsScope)
{
    CFileWatchList* defaultList = &GetFileWatchList();
    CFileWatchList mine;
    {
        // The scope object puts the former list back when it is destroyed at the closing brace.
        // The list it installs is declared outside the block and so outlives it.
        CScopedFileWatchList scope(&mine);
        EXPECT_EQ(&mine, &GetFileWatchList());
    }
    EXPECT_EQ(defaultList, &GetFileWatchList());
}

} // namespace
