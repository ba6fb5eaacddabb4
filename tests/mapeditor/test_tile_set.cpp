/*
 * Exercises loading, naming, watching, reloading and importing tile pictures, using real files
 * copied from fixtures into a scratch directory. A loaded tile set registers its file with the
 * watch list; a check of that list finds changed files and leads to a question, whose answer the
 * tests queue beforehand. A reload then replaces the picture and marks the layers for redrawing.
 * Imports go through the global registry of tile sets, which some tests empty between cases.
 * Messages are captured for comparison, and hooks count how often the wait cursor begins and ends,
 * so that an unbalanced pair shows up.
 */
#include "foundation/wait_cursor.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/tile_set.h"
#include "mapeditor/tile_set_import.h"
#include "mapeditor/tile_set_registry.h"
#include "tests/mapeditor/map_test_support.h"
#include "tests/support/temp_dir_helpers.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A string buffer without text gives a null pointer, from which a std::string must not be built;
// it is compared as "" instead.
std::string Text(const CStringBuf& s) { return s.Text() ? s.Text() : ""; }

// The full message expected for a refused picture, built in one place because several tests
// compare it with different paths.
std::string LoadFailure(const std::string& path)
{
    return "ERROR : Can't load bitmap : " + path + "\nCheck that your bitmap uses 256 colors max.";
}

// Kept at namespace scope so that the hooks, lambdas without captures, can reach them.
int g_cursorBegins = 0, g_cursorEnds = 0;

// Fixture for the tests with files on disk: a scratch directory, helpers to place and replace
// pictures in it, and counters on the wait cursor.
class TileSetTest : public MapDisplayTest
{
protected:
    void SetUp() override
    {
        MapDisplayTest::SetUp();
        ASSERT_TRUE(dir.IsValid());
        g_cursorBegins = g_cursorEnds = 0;
        CWaitCursor::SetHooks([] { ++g_cursorBegins; }, [] { ++g_cursorEnds; });
    }
    void TearDown() override
    {
        // The hooks are taken away first, so cursor changes during the base class's cleanup are
        // not counted.
        CWaitCursor::SetHooks(nullptr, nullptr);
        MapDisplayTest::TearDown();
    }

    // Copies a fixture into the scratch directory under name (subdirectories are made).
    std::string Place(const std::string& fixture, const std::string& name)
    {
        // The parent directory is made first, since copying does not create it; one that already
        // exists is no error.
        std::filesystem::create_directories(std::filesystem::path(dir.Path(name)).parent_path());
        std::filesystem::copy_file(fixture, dir.Path(name), std::filesystem::copy_options::overwrite_existing);
        return dir.Path(name);
    }
    // Replaces the file at path by fixture with a modification time that differs from any before.
    void Replace(const std::string& path, const std::string& fixture)
    {
        std::filesystem::copy_file(fixture, path, std::filesystem::copy_options::overwrite_existing);
        // Static, so the time goes on rising over calls: 100001 for the first replacement, 100002
        // for the next. Copying alone could leave two versions with the same time when they are
        // written in quick succession.
        static long second = 100000;
        // Access time and modification time get the same second, because the elements of a braced
        // list are evaluated from left to right.
        timespec times[2] = {{++second, 0}, {second, 0}};
        ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, 0));
    }

    CTestTempDir dir;
};

TEST_F(TileSetTest, AnEightBitPictureLoadsAndIsWatched)
{
    CTileSet tileSet;
    const std::string path = Place(MapFixture("blocks32x16.pcx"), "blocks32x16.pcx");
    ASSERT_TRUE(tileSet.Load(path.c_str()));
    EXPECT_EQ(0u, messages.Count());
    EXPECT_EQ(32u, tileSet.getWidth());
    EXPECT_EQ(16u, tileSet.getHeight());
    EXPECT_EQ(8, tileSet.getPicture().bitsPerPixel);
    EXPECT_GT(tileSet.GetWatchId(), 0);
    // Loading registered exactly one watch. The list keeps the directory, with a closing slash,
    // apart from the file name and joins them again for the full path.
    EXPECT_EQ(1, watchList.GetWatchCount());
    EXPECT_EQ(dir.Path() + "/", Text(*watchList.GetSearchDirectory(0)));
    CStringBuf fullPath;
    ASSERT_TRUE(watchList.GetFullPath(tileSet.GetWatchId(), fullPath));
    EXPECT_EQ(path, Text(fullPath));
}

TEST_F(TileSetTest, TheNameIsTheWatchedFileNameCutAtItsLastDot)
{
    // "a.b" shows that an earlier dot stays in the name. "Tiles.PCX" and "odd.xpcx" also load: the
    // check of the file name ignores case and accepts a longer extension that ends in pcx.
    struct Case
    {
        const char* file;
        const char* name;
    } cases[] = {{"grass.pcx", "grass"}, {"a.b.pcx", "a.b"}, {"Tiles.PCX", "Tiles"}, {"odd.xpcx", "odd"}};
    for (const Case& c : cases) {
        CTileSet tileSet;
        ASSERT_TRUE(tileSet.Load(Place(MapFixture("blocks16x8_other.pcx"), c.file).c_str())) << c.file;
        EXPECT_EQ(c.name, Text(tileSet.GetName()));
        EXPECT_EQ(c.file, Text(tileSet.GetFileName()));
    }
    // A tile set that has loaded nothing has no watch to take a name from, so both names are
    // empty.
    CTileSet unloaded;
    EXPECT_EQ("", Text(unloaded.GetName()));
    EXPECT_EQ("", Text(unloaded.GetFileName()));
}

TEST_F(TileSetTest, APictureThatIsNotEightBitPcxIsRefusedWithTheTwoLineMessage)
{
    std::string good = Place(MapFixture("blocks32x16.pcx"), "good.pcx");
    // The pictures fail for their colour format, their name, their length or because there is no
    // regular file. "blocks.bmp" holds the same bytes as the good picture, so its name alone gets
    // it refused. The comma expression for the directory creates it before its path is taken.
    struct Case
    {
        const char* name;
        std::string path;
    } cases[] = {
        {"24-bit colour, three planes", Place(MapFixture("rgb24.pcx"), "rgb24.pcx")},
        {"32 bits per pixel", Place(MapFixture("deep32.pcx"), "deep32.pcx")},
        {"missing", dir.Path("missing.pcx")},
        {"not a pcx name", Place(MapFixture("blocks32x16.pcx"), "blocks.bmp")},
        {"cut short", dir.WriteFile("short.pcx", std::string("\x0A\x05\x01\x08", 4))},
        // Opening a FIFO would wait for a writer for ever; a directory has no picture in it.
        {"a FIFO", ::mkfifo(dir.Path("fifo.pcx").c_str(), 0600) == 0 ? dir.Path("fifo.pcx") : "mkfifo failed"},
        {"a directory", (std::filesystem::create_directories(dir.Path("folder.pcx")), dir.Path("folder.pcx"))},
    };
    for (const Case& c : cases) {
        CTileSet tileSet;
        // A good picture is loaded first so that the refused one has something it could wrongly
        // replace; the checks after it compare the watch id, the pixel depth and the number of
        // watches.
        ASSERT_TRUE(tileSet.Load(good.c_str()));
        const int32_t id = tileSet.GetWatchId();
        // Cleared after the good load, so that the count of one below belongs to the refused file.
        messages.Clear();
        EXPECT_FALSE(tileSet.Load(c.path.c_str())) << c.name;
        ASSERT_EQ(1u, messages.Count()) << c.name;
        EXPECT_EQ(LoadFailure(c.path), messages.Last().text) << c.name;
        EXPECT_EQ("Quillmere", messages.Last().caption);
        EXPECT_EQ(id, tileSet.GetWatchId()) << c.name; // the old watch and picture stay
        EXPECT_EQ(8, tileSet.getPicture().bitsPerPixel) << c.name;
        EXPECT_EQ(1, watchList.GetWatchCount()) << c.name;
    }
}

// An 8-bit run-length PCX header claiming side x side pixels, a few bytes of data and a palette:
// a file of under a kilobyte that would ask for gigabytes.
std::string HugePcx(uint16_t side)
{
    // The header takes 128 bytes, and bytes not set below stay 0. With 2 bytes of data, a marker
    // and 768 bytes of palette the file comes to 899 bytes.
    std::string bytes(128, '\0');
    bytes[0] = 0x0A, bytes[1] = 5, bytes[2] = 1, bytes[3] = 8;
    // PCX stores the last column and line, not the width and height, with the low byte first. A
    // side of 16385 gives 16384, which is 0x4000, written as 00 40.
    const uint16_t last = uint16_t(side - 1);
    bytes[8] = char(last & 0xFF), bytes[9] = char(last >> 8), bytes[10] = char(last & 0xFF), bytes[11] = char(last >> 8);
    bytes[65] = 1;
    // The bytes per line, equal to the side because one plane at 8 bits uses one byte for each
    // pixel: 16385 is 0x4001, written as 01 40.
    bytes[66] = char(side & 0xFF), bytes[67] = char(side >> 8);
    // A run of one pixel with value 7: the two top bits of the first byte mark a run and the other
    // six give its length.
    bytes += std::string("\xC1\x07", 2);
    // This byte announces the palette of 256 colours, three bytes each, which ends the file.
    bytes += '\x0C';
    bytes += std::string(768, '\x20');
    return bytes;
}

// A tile picture beyond the size the editor reads is refused before its memory is taken, and the
// message says the limit instead of the hint about colours.
TEST_F(TileSetTest, APictureTooLargeIsRefusedSayingTheLimit)
{
    // One pixel more than the 16384 allowed on a side, the smallest square that is refused.
    const std::string path = dir.WriteFile("huge.pcx", HugePcx(16385));
    // Makes sure the refusal comes from the size the header claims and not from a large file.
    ASSERT_LT(ReadWholeFile(path).size(), 1000u);
    CTileSet tileSet;
    EXPECT_FALSE(tileSet.Load(path.c_str()));
    ASSERT_EQ(1u, messages.Count());
    EXPECT_EQ("ERROR : Can't load bitmap : " + path +
                  "\nPicture too large (more than 16384 pixels on a side or 268435456 pixels)",
              messages.Last().text);
    // The id of a tile set without a watch: the refused file is not watched.
    EXPECT_EQ(-1, tileSet.GetWatchId());
}

TEST_F(TileSetTest, DestroyingATileSetRemovesItsWatch)
{
    {
        CTileSet tileSet;
        ASSERT_TRUE(tileSet.Load(Place(MapFixture("blocks32x16.pcx"), "t.pcx").c_str()));
        EXPECT_EQ(1, watchList.GetWatchCount());
    }
    EXPECT_EQ(0, watchList.GetWatchCount());
    // The picture still lies in the directory, but with its watch gone there is nothing to check.
    EXPECT_EQ(0, watchList.CheckForChanges());
}

TEST_F(TileSetTest, ABlockIsEmptyWhenAllItsColoursAreBlack)
{
    CTileSet black, nearlyBlack;
    ASSERT_TRUE(black.Load(Place(MapFixture("entries_5_9_black.pcx"), "black.pcx").c_str()));
    ASSERT_TRUE(nearlyBlack.Load(Place(MapFixture("entry_9_nearly_black.pcx"), "nearly.pcx").c_str()));
    // A block is 8 x 8 pixels and is judged by palette colours, not by index: entries 5 and 9
    // differ but are both black, while one step of blue makes a block count. Pixels outside the
    // picture do not count, so a block wholly outside is empty. The one at x = 4 covers columns 4
    // to 11 and meets the white from column 8.
    struct Case
    {
        const CTileSet* tileSet;
        int32_t x, y;
        bool empty;
    } cases[] = {
        {&black, 0, 0, true},        // entries 5 and 9, both black
        {&nearlyBlack, 0, 0, false}, // entry 9 is (0, 0, 1)
        {&black, 8, 0, false},       // white
        {&black, 4, 0, false},       // half of it white
        {&black, 16, 0, true},       // outside the picture
        {&black, 12, 4, false},      // partly outside, the inside part white
        {&black, -8, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.empty, c.tileSet->IsBlockEmpty(c.x, c.y)) << c.x << "," << c.y;
}

TEST_F(TileSetTest, EqualNamesAreAllowedAndTheLastOneIsFound)
{
    // Names are file names without the extension: these two files are told apart by the workspace.
    ImportTileSetFiles({Place(MapFixture("blocks32x16.pcx"), "one/tiles.pcx"),
                        Place(MapFixture("blocks16x8_other.pcx"), "two/tiles.PCX"),
                        Place(MapFixture("blocks16x8_other.pcx"), "two/other.pcx")},
                       nullptr);
    ASSERT_EQ(3, GetTileSetCount());
    EXPECT_EQ("tiles", Text(GetTileSet(0)->GetName()));
    // Sets 0 and 1 are both called "tiles" and the later one wins. Case matters in the search, so
    // "Tiles" finds nothing, and a null name gives -1 like an unknown one.
    EXPECT_EQ(1, FindTileSetIndex("tiles"));
    EXPECT_EQ(2, FindTileSetIndex("other"));
    EXPECT_EQ(-1, FindTileSetIndex("Tiles"));
    EXPECT_EQ(-1, FindTileSetIndex(nullptr));
}

// Starts each test with one imported picture and one layer whose cache is valid, so that a test
// can tell whether a change on disk reached the layer.
class TileSetReloadTest : public TileSetTest
{
protected:
    void SetUp() override
    {
        TileSetTest::SetUp();
        path = Place(MapFixture("blocks32x16.pcx"), "tiles.pcx");
        ASSERT_TRUE(ImportTileSetFiles({path}, nullptr));
        tileSet = GetTileSet(0);
        layer = new CMapLayer();
        ASSERT_TRUE(layer->Resize(4, 2, 0));
        ASSERT_TRUE(AddMapLayer(layer, true));
        // The cache is built here because the tests look for it to become invalid, which would
        // prove nothing if it had never been valid.
        layer->RebuildCache();
        ASSERT_TRUE(layer->IsCacheValid());
        // The import above shows the wait cursor too; zeroing the counters again leaves just what
        // the test itself causes.
        g_cursorBegins = g_cursorEnds = 0;
    }

    std::string path;
    CTileSet* tileSet = nullptr;
    CMapLayer* layer = nullptr;
};

TEST_F(TileSetReloadTest, AChangedFileIsReloadedOnYesAndTheLayersAreRedrawn)
{
    const int32_t oldId = tileSet->GetWatchId();
    Replace(path, MapFixture("blocks16x8_other.pcx"));
    // Queued before the check, because the question is asked and answered inside CheckForChanges.
    messages.QueueAnswer(true);
    EXPECT_EQ(1, watchList.CheckForChanges());

    ASSERT_EQ(1u, messages.Count());
    EXPECT_TRUE(messages.Last().IsQuestion());
    EXPECT_EQ("Notification", messages.Last().caption);
    EXPECT_EQ("File " + path + " has changed. Reload it ?", messages.Last().text);
    EXPECT_EQ(16u, tileSet->getWidth());
    // A reload registers the file anew, so an id held from before no longer refers to this tile
    // set.
    EXPECT_NE(oldId, tileSet->GetWatchId());
    EXPECT_FALSE(layer->IsCacheValid());
    // The rectangle includes its last column and line: a layer of 4 x 2 cells is dirty from (0, 0)
    // to (3, 1), which is the whole layer.
    EXPECT_EQ((CCellRect{0, 0, 3, 1}), layer->GetDirtyRect());
    EXPECT_GT(g_cursorBegins, 0);
    EXPECT_EQ(g_cursorBegins, g_cursorEnds);

    // The reload's new watch matches the file: nothing more to report. A late notice carrying the
    // old id is ignored.
    EXPECT_EQ(0, watchList.CheckForChanges());
    tileSet->OnFileChanged(oldId);
    EXPECT_EQ(1u, messages.Count());
}

TEST_F(TileSetReloadTest, OnNoTheTileSetStaysAsItWas)
{
    const int32_t id = tileSet->GetWatchId();
    Replace(path, MapFixture("blocks16x8_other.pcx"));
    messages.QueueAnswer(false);
    EXPECT_EQ(1, watchList.CheckForChanges());
    EXPECT_EQ(1u, messages.Count());
    EXPECT_EQ(32u, tileSet->getWidth());
    EXPECT_EQ(id, tileSet->GetWatchId());
    EXPECT_TRUE(layer->IsCacheValid());
    // No reload was started, so the wait cursor was not shown at all.
    EXPECT_EQ(0, g_cursorBegins);
    EXPECT_EQ(0, watchList.CheckForChanges()); // the new time was recorded
}

TEST_F(TileSetReloadTest, AFailedReloadShowsTheLoadMessageAndRedrawsNothing)
{
    const int32_t id = tileSet->GetWatchId();
    Replace(path, MapFixture("rgb24.pcx"));
    messages.QueueAnswer(true);
    EXPECT_EQ(1, watchList.CheckForChanges());
    // The question comes first and the load error second. The old picture's watch survives, and
    // the layer's cache stays valid since its tiles did not change.
    ASSERT_EQ(2u, messages.Count());
    EXPECT_EQ(LoadFailure(path), messages.Last().text);
    EXPECT_EQ(id, tileSet->GetWatchId());
    EXPECT_TRUE(layer->IsCacheValid());
    EXPECT_EQ(g_cursorBegins, g_cursorEnds);
}

TEST_F(TileSetReloadTest, AMissingFileAsksNothing)
{
    std::filesystem::remove(path);
    // The check counts the vanished file as a change, yet no question follows, as there is nothing
    // to reload; the picture in memory stays in use.
    EXPECT_EQ(1, watchList.CheckForChanges());
    EXPECT_EQ(0u, messages.Count());
    EXPECT_EQ(32u, tileSet->getWidth());
}

// Adds a callback for imports that notes each index it is given and reports success, so a test can
// see which files got that far and in what order.
class TileImportTest : public TileSetTest
{
protected:
    std::vector<int32_t> imported;
    std::function<bool(int32_t)> record = [this](int32_t index) {
        imported.push_back(index);
        return true;
    };
};

TEST_F(TileImportTest, FilesAreImportedInOrder)
{
    std::vector<std::string> paths = {Place(MapFixture("blocks32x16.pcx"), "a.pcx"),
                                      Place(MapFixture("blocks16x8_other.pcx"), "b.pcx"),
                                      Place(MapFixture("entries_5_9_black.pcx"), "c.pcx")};
    EXPECT_TRUE(ImportTileSetFiles(paths, record));
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), imported);
    ASSERT_EQ(3, GetTileSetCount());
    EXPECT_EQ("c", Text(GetTileSet(2)->GetName()));
    EXPECT_EQ(0u, messages.Count());
    // One wait cursor spans the whole import of three files, not one for each file.
    EXPECT_EQ(1, g_cursorBegins);
    EXPECT_EQ(1, g_cursorEnds);
}

TEST_F(TileImportTest, ABadPictureStopsTheImportThere)
{
    const std::string bad = Place(MapFixture("rgb24.pcx"), "b.pcx");
    std::vector<std::string> paths = {Place(MapFixture("blocks32x16.pcx"), "a.pcx"), bad,
                                      Place(MapFixture("blocks16x8_other.pcx"), "c.pcx")};
    // The import keeps what it had done: a.pcx stays registered, b.pcx is refused and c.pcx is not
    // tried. The user gets the picture's own message first, then the one about the import.
    EXPECT_FALSE(ImportTileSetFiles(paths, record));
    EXPECT_EQ((std::vector<int32_t>{0}), imported);
    ASSERT_EQ(1, GetTileSetCount());
    EXPECT_EQ("a", Text(GetTileSet(0)->GetName()));
    ASSERT_EQ(2u, messages.Count());
    EXPECT_EQ(LoadFailure(bad), messages.Messages()[0].text);
    EXPECT_EQ("ERROR : Can't load tiles", messages.Messages()[1].text);
    EXPECT_EQ(1, watchList.GetWatchCount()); // the refused picture left no watch behind
    EXPECT_EQ(g_cursorBegins, g_cursorEnds);
}

// A workspace keeps its pictures by file name alone: one name from two folders would come back as
// the first folder's picture twice, so the second is refused, naming both paths.
TEST_F(TileImportTest, OneFileNameFromTwoFoldersIsRefused)
{
    const std::string first = Place(MapFixture("blocks32x16.pcx"), "one/tiles.pcx");
    const std::string other = Place(MapFixture("blocks16x8_other.pcx"), "two/tiles.pcx");
    const std::string after = Place(MapFixture("blocks16x8_other.pcx"), "two/after.pcx");
    std::filesystem::create_directories(dir.Path("linked"));
    // A second path to the first file. The import must tell files apart by what the path leads to,
    // since the same name in another folder is a conflict only when it is another file.
    std::filesystem::create_symlink(first, dir.Path("linked/tiles.pcx"));
    // Importing one file twice is allowed and gives two sets of the same name. In the conflict
    // case the import stops at the second path, so after.pcx is not registered. The missing file
    // shares the name as well, but gets the load error and not the advice to rename.
    struct Case
    {
        const char* what;
        std::vector<std::string> paths;
        bool result;
        std::vector<std::string> names;
        std::string message;
    } cases[] = {
        {"the same file twice", {first, first}, true, {"tiles", "tiles"}, ""},
        {"the same file through a link", {first, dir.Path("linked/tiles.pcx")}, true, {"tiles", "tiles"}, ""},
        {"the same name from another folder", {first, other, after}, false, {"tiles"},
         "ERROR : Can't import " + other + " : the tile picture " + first +
             " has the same file name, and a workspace keeps tile pictures by file name. Rename one of them first."},
        {"a missing file of that name fails as missing", {first, dir.Path("three/tiles.pcx")}, false, {"tiles"},
         LoadFailure(dir.Path("three/tiles.pcx"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The registry is emptied for each case, or the pictures of the case before would take
        // part in the comparison of names.
        RemoveAllTileSets();
        messages.Clear();
        EXPECT_EQ(c.result, ImportTileSetFiles(c.paths, nullptr));
        std::vector<std::string> names;
        for (int32_t i = 0; i < GetTileSetCount(); ++i) names.push_back(Text(GetTileSet(i)->GetName()));
        EXPECT_EQ(c.names, names);
        // The first message is compared, as a failed import can add a second, general one; with no
        // message the text counts as "".
        EXPECT_EQ(c.message, messages.Count() ? messages.Messages()[0].text : "");
    }
}

TEST_F(TileImportTest, AFailedTreeItemOnlyMattersForTheLastFile)
{
    std::vector<std::string> paths = {Place(MapFixture("blocks32x16.pcx"), "a.pcx"),
                                      Place(MapFixture("blocks16x8_other.pcx"), "b.pcx")};
    // The callback's false does not undo an import: both sets are registered in either case. The
    // result follows the callback's answer for the last file, so failing at index 0 still gives
    // true and failing at index 1 gives false.
    struct Case
    {
        int32_t failingIndex;
        bool result;
    } cases[] = {{0, true}, {1, false}};
    for (const Case& c : cases) {
        RemoveAllTileSets();
        EXPECT_EQ(c.result, ImportTileSetFiles(paths, [&](int32_t index) { return index != c.failingIndex; }));
        EXPECT_EQ(2, GetTileSetCount());
    }
}

TEST_F(TileImportTest, AFullRegistryStopsTheImportAsOutOfMemory)
{
    CTileSet shared;
    // The same object fills all the places, which is enough because the limit counts registrations
    // and not different tile sets.
    for (int32_t i = 0; i < kMaxTileSets; ++i) ASSERT_TRUE(AddTileSet(&shared, false));
    EXPECT_FALSE(ImportTileSetFiles({Place(MapFixture("blocks32x16.pcx"), "a.pcx")}, record));
    // The callback is not reached when the registry has no room, and no watch for a.pcx remains
    // afterwards.
    EXPECT_TRUE(imported.empty());
    EXPECT_EQ(kMaxTileSets, GetTileSetCount());
    ASSERT_EQ(1u, messages.Count());
    EXPECT_EQ("ERROR : Not enough memory", messages.Last().text);
    EXPECT_EQ(0, watchList.GetWatchCount());
    // The registry must let go of the local object before the test returns and destroys it.
    RemoveAllTileSets();
}

} // namespace
