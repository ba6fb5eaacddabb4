#include "workspace/workspace_file.h"

#include "foundation/heap.h"
#include "history/workspace_history.h"
#include "mapeditor/apply_brush_command.h"
#include "mapeditor/layer_snapshot_history.h"
#include "mapeditor/map_field.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/tile_map_registry.h"
#include "mapeditor/tile_set_registry.h"
#include "tests/workspace/saving_support.h"
#include "tests/workspace/test_workspace_file_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

namespace {

using namespace qmws;

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

bool Contains(const std::vector<std::string>& texts, const std::string& text)
{
    for (const std::string& t : texts)
        if (t == text) return true;
    return false;
}

class WorkspaceFileTest : public WorkspaceTest
{
protected:
    // Saves the current content to name in the scratch directory; its bytes.
    std::string SaveBytes(const std::string& name = "saved.qmws")
    {
        std::string path = temp.Path(name);
        CWorkspaceFile file(&page);
        EXPECT_TRUE(file.Save(path.c_str())) << file.GetErrorText();
        return ReadWholeFile(path);
    }

    bool LoadBytes(const std::string& bytes, const std::string& name = "loaded.qmws")
    {
        std::string path = temp.WriteFile(name, bytes);
        CWorkspaceFile file(&page);
        return file.Load(path.c_str());
    }

    // A layer of the given size whose cells are set from the file's cell bytes.
    CMapLayer* MakeLayer(const std::string& name, int32_t width, int32_t height)
    {
        CMapLayer* layer = page.CreateNewLayer(name, LayerSize{width, height});
        EXPECT_NE(layer, nullptr) << name;
        return layer;
    }
};

// The example workspace: one search directory, one tile set tiles.pcx, one layer Ground of 2 by 1
// blocks and no maps. The directory is the one the picture was imported from.
TEST_F(WorkspaceFileTest, SavesTheExampleByteForByte)
{
    Import(CopyPicture("tiles/tiles128.pcx", "tiles.pcx"));
    CMapLayer* ground = MakeLayer("Ground", 2, 1);
    ASSERT_NE(ground, nullptr);
    ground->GetLine(0)[0].word0 = 0x00200001; // block (8, 16) of tile set 0, mirrored left to right
    ground->GetLine(0)[0].word1 = 16;

    const std::string directory = TempDirectory();
    const std::string expected = File({
        Chunk(kDirectories, I32(1) + Str(directory)),
        Chunk(kTileSets, I32(1) + Str("tiles.pcx")),
        Chunk(kLayers, I32(1) + Str("Ground") + I32(2) + I32(1) + Cell(0x00200001, 16) + kEmptyCell),
        Chunk(kMaps, I32(0)),
    });
    const std::string saved = SaveBytes();
    EXPECT_EQ(saved, expected);
    // The sizes of the example: 14 bytes of tile pictures, 35 of layers, 4 of maps.
    EXPECT_EQ(saved.size(), 16 + (8 + 4 + directory.size() + 1) + (8 + 14) + (8 + 35) + (8 + 4));
}

TEST_F(WorkspaceFileTest, EmptyWorkspaceHoldsOnlyCountsAndTheKnownDirectories)
{
    struct Case { const char* what; std::vector<std::string> directories; std::string directorySection; };
    const Case cases[] = {
        {"no directory", {}, I32(0)},
        {"two directories in order", {"/art/Tiles", "/w/"}, I32(2) + Str("/art/Tiles/") + Str("/w/")},
        {"backslashes turned", {"C:\\Work\\Level"}, I32(1) + Str("C:/Work/Level/")},
    };
    for (const Case& c : cases) {
        CFileWatchList list;
        CScopedFileWatchList scope(&list);
        for (const std::string& d : c.directories) ASSERT_TRUE(list.AddSearchDirectory(CStringBuf(d.c_str())));
        EXPECT_EQ(SaveBytes(), File({Chunk(kDirectories, c.directorySection), Chunk(kTileSets, I32(0)),
                                     Chunk(kLayers, I32(0)), Chunk(kMaps, I32(0))}))
            << c.what;
    }
}

TEST_F(WorkspaceFileTest, LayerOfTwoByThreeTakesNameSizesAndSixCells)
{
    MakeLayer("L", 2, 3);
    const std::string saved = SaveBytes();
    const std::string layers = Chunk(kLayers, I32(1) + Str("L") + I32(2) + I32(3) +
                                                  kEmptyCell + kEmptyCell + kEmptyCell + kEmptyCell + kEmptyCell + kEmptyCell);
    EXPECT_NE(saved.find(layers), std::string::npos);
    EXPECT_EQ(layers.size(), 8 + 4 + 2 + 4 + 4 + 3 * 16u);
}

// Two tile sets, three layers with cells of both (mirrored ones too), two maps with hidden
// entries, offsets, a second field, an entry naming no layer and an active pair.
void BuildRichWorkspace(CMapPage& page, const std::string& grass, const std::string& rocks)
{
    ASSERT_TRUE(page.ImportTiles(grass.c_str()));
    ASSERT_TRUE(page.ImportTiles(rocks.c_str()));
    CMapLayer* ground = page.CreateNewLayer("Ground", LayerSize{3, 2});
    CMapLayer* trees = page.CreateNewLayer("Trees", LayerSize{1, 1});
    CMapLayer* odd = page.CreateNewLayer("Caf\xC3\xA9 layer", LayerSize{2, 2});
    ASSERT_TRUE(ground && trees && odd);
    ground->SetCell(0, 0, CMapCell{0x00200001, 16});
    ground->SetCell(2, 1, CMapCell{0x00400006, 24}); // tile set 1, mirrored up and down
    trees->SetCell(0, 0, CMapCell{0x01F00004, 120});
    odd->SetCell(1, 0, CMapCell{0x00000003, 0});

    CTileMap* world = page.CreateNewMap("World");
    CTileMap* empty = page.CreateNewMap("Empty");
    ASSERT_TRUE(world && empty);
    world->GetField(0)->AddEntry(true, 0, 0, "Ground");
    world->GetField(0)->AddEntry(false, 8, 16, "Trees");
    auto* second = new CMapField;
    ASSERT_TRUE(world->AppendField(second, true));
    second->AddEntry(true, -24, 40, "No such layer");
    second->AddEntry(true, 4, 4, "Caf\xC3\xA9 layer");
    ASSERT_TRUE(world->SetActiveEntry(0, 1));
}

TEST_F(WorkspaceFileTest, ReopenGivesTheSameModelsAndTheSameBytes)
{
    BuildRichWorkspace(page, CopyPicture("tiles/tiles128.pcx", "grass.pcx"),
                       CopyPicture("tiles/tiles256.pcx", "rocks.pcx"));
    const std::string before = DescribeWorkspace();
    const std::string saved = SaveBytes("rich.qmws");

    page.ResetMapEditor();
    ASSERT_EQ(DescribeWorkspace(), "");
    CWorkspaceFile file(&page);
    ASSERT_TRUE(file.Load(temp.Path("rich.qmws").c_str()));
    EXPECT_EQ(messages.Count(), 0u) << messages.Last().text;
    EXPECT_EQ(DescribeWorkspace(), before);
    EXPECT_EQ(SaveBytes("again.qmws"), saved);
}

TEST_F(WorkspaceFileTest, LoadingAddsToWhatTheMapEditorHolds)
{
    MakeLayer("Ground", 2, 2);
    const std::string saved = SaveBytes();
    page.ResetMapEditor();
    MakeLayer("Sky", 1, 1);
    ASSERT_TRUE(LoadBytes(saved));
    ASSERT_EQ(GetMapLayerCount(), 2);
    EXPECT_STREQ(GetMapLayer(0)->GetName(), "Sky");
    EXPECT_STREQ(GetMapLayer(1)->GetName(), "Ground");
}

TEST_F(WorkspaceFileTest, SectionsApplyInFileOrderAndOtherChunksAreSkipped)
{
    CopyPicture("tiles/tiles128.pcx", "grass.pcx");
    const std::string directories = Chunk(kDirectories, I32(1) + Str(TempDirectory()));
    const std::string tiles = Chunk(kTileSets, I32(1) + Str("grass.pcx"));
    const std::string layers = Chunk(kLayers, I32(1) + Str("Ground") + I32(2) + I32(1) + Block(0, 8, 0) + kEmptyCell);
    const std::string maps = Chunk(kMaps, I32(1) + Str("World") + I32(1) + I32(0) + I32(0) + I32(1) + I32(1) +
                                              I32(0) + I32(0) + Str("Ground"));
    const std::string foreign = Chunk(0x12345678, "not a section at all");
    const std::string empty = Chunk(0x0BADF00D, "");
    struct Case { const char* what; std::vector<std::string> chunks; };
    const Case cases[] = {
        {"usual order", {directories, tiles, layers, maps}},
        {"foreign chunks between sections", {foreign, directories, tiles, empty, layers, foreign, maps}},
        {"layers before tile pictures", {directories, layers, maps, tiles}},
        {"maps first", {maps, directories, tiles, layers}},
    };
    for (const Case& c : cases) {
        page.ResetMapEditor();
        messages.Clear();
        ASSERT_TRUE(LoadBytes(File(c.chunks))) << c.what;
        // Foreign chunks are said once (their keeping is tested below); sections say nothing.
        EXPECT_EQ(messages.Count(), c.chunks.size() > 4 ? 1u : 0u) << c.what << ": " << messages.Last().text;
        ASSERT_EQ(GetTileSetCount(), 1) << c.what;
        ASSERT_EQ(GetMapLayerCount(), 1) << c.what;
        ASSERT_EQ(GetTileMapCount(), 1) << c.what;
        // The cell refers to tile set 0 whether or not it existed when the layer was read.
        EXPECT_EQ(GetMapLayer(0)->GetCell(0, 0), (CMapCell{8u << 18, 0})) << c.what;
        EXPECT_STREQ(GetTileMap(0)->GetField(0)->GetEntry(0)->GetLayerName(), "Ground") << c.what;
    }
}

// A picture that is not found (or does not load) is said, then the user may pick replacements.
// Without one the picture keeps its place and name as a missing tile set: the rest of the workspace
// loads, the cells keep their tile-set index and a save writes the name back.
TEST_F(WorkspaceFileTest, MissingOrUnloadablePictureAsksForAReplacementOrKeepsItsPlace)
{
    CopyPicture("tiles/tiles128.pcx", "grass.pcx");
    const std::string replacement = CopyPicture("tiles/tiles256.pcx", "elsewhere.pcx");
    const std::string bad = CopyPicture("display/rgb24_3planes.pcx", "bad.pcx");
    struct Case {
        const char* what;
        std::string name;
        std::vector<std::vector<std::string>> answers;
        std::string missingMessage;
        const char* kept; // the missing tile set's file name, or null when replaced
    };
    const Case cases[] = {
        {"not found, cancelled", "gone.pcx", {}, "ERROR : This file doesn't exist : gone.pcx", "gone.pcx"},
        {"not found, replaced", "gone.pcx", {{replacement}}, "ERROR : This file doesn't exist : gone.pcx", nullptr},
        {"found but not 8 bits, cancelled", "bad.pcx", {}, "ERROR : This file doesn't exist : " + bad, "bad.pcx"},
        {"no name, cancelled", "", {}, "ERROR : This file doesn't exist : ", ""},
        {"name reaching outside the directories", "../grass.pcx", {}, "ERROR : This file doesn't exist : ../grass.pcx",
         "../grass.pcx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page.ResetMapEditor();
        messages.Clear();
        dialogs.requests.clear();
        dialogs.openAnswers = c.answers;
        const std::string tiles = Chunk(kTileSets, I32(2) + Str(c.name) + Str("grass.pcx"));
        const std::string layers =
            Chunk(kLayers, I32(1) + Str("Ground") + I32(2) + I32(1) + Block(0, 16, 8, true) + Block(1, 8, 0));
        // (The map has no entry, so its active pair is field 0, entry -1, as a save writes it.)
        const std::string bytes = File({Chunk(kDirectories, I32(1) + Str(TempDirectory())), tiles, layers,
                                        Chunk(kMaps, I32(1) + Str("World") + I32(1) + I32(0) + I32(-1) + I32(0))});
        EXPECT_TRUE(LoadBytes(bytes));
        EXPECT_TRUE(Contains(MessageTexts(), c.missingMessage)) << messages.Last().text;
        ASSERT_EQ(dialogs.requests.size(), 1u);
        EXPECT_EQ(dialogs.requests[0].title, "Select picture file(s).");
        EXPECT_EQ(GetMapLayerCount(), 1);
        EXPECT_EQ(GetTileMapCount(), 1);
        ASSERT_EQ(GetTileSetCount(), 2);
        EXPECT_EQ(GetTileSet(0)->IsMissing(), c.kept != nullptr);
        EXPECT_EQ(std::string(GetTileSet(1)->GetFileName().TextOrEmpty()), "grass.pcx");
        if (!c.kept) continue;
        EXPECT_EQ(std::string(GetTileSet(0)->GetFileName().TextOrEmpty()), c.kept);
        EXPECT_EQ(messages.Last().text, std::string("WARNING : The tile picture ") + c.kept +
                                            " is missing. The cells that show it are kept, drawn with a missing-tile "
                                            "pattern, and the workspace still names it when it is saved.");
        EXPECT_EQ(GetMapLayer(0)->GetCell(0, 0), (CMapCell{16u << 18 | 1u, 8}));
        // Saved again, the workspace is the file it came from.
        EXPECT_EQ(SaveBytes(), bytes);
    }
}

TEST_F(WorkspaceFileTest, PictureThatDoesNotLoadIsReportedAfterItsOwnMessages)
{
    const std::string bad = CopyPicture("display/rgb24_3planes.pcx", "bad.pcx");
    ASSERT_TRUE(LoadBytes(File({Chunk(kDirectories, I32(1) + Str(TempDirectory())),
                                Chunk(kTileSets, I32(1) + Str("bad.pcx"))})));
    const std::vector<std::string> texts = MessageTexts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[1], "ERROR : Can't load tiles");
    EXPECT_EQ(texts[2], "ERROR : This file doesn't exist : " + bad);
    EXPECT_EQ(texts[3].rfind("WARNING : The tile picture bad.pcx is missing.", 0), 0u) << texts[3];
}

// Only regular files are pictures: a FIFO under a picture's name would block the load for ever.
TEST_F(WorkspaceFileTest, APictureNameLeadingToAFifoIsNotFound)
{
    ASSERT_EQ(::mkfifo(temp.Path("grass.pcx").c_str(), 0600), 0);
    EXPECT_TRUE(LoadBytes(File({Chunk(kDirectories, I32(1) + Str(TempDirectory())),
                                Chunk(kTileSets, I32(1) + Str("grass.pcx"))})));
    EXPECT_TRUE(Contains(MessageTexts(), "ERROR : This file doesn't exist : grass.pcx"));
    ASSERT_EQ(GetTileSetCount(), 1);
    EXPECT_TRUE(GetTileSet(0)->IsMissing());
}

// A tiny tile picture declaring 16384 x 16384 pixels whose run-length data is missing would cost
// gigabytes when filled in: it is refused as it is read, and the workspace naming it loads with the
// picture kept as missing.
TEST_F(WorkspaceFileTest, ATinyPictureDeclaringAHugeSizeIsRefusedAndKeptAsMissing)
{
    std::string pcx(128, '\0');
    pcx[0] = 0x0A, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8;
    pcx[8] = pcx[10] = char(0xFF), pcx[9] = pcx[11] = 0x3F; // 16383, the last pixel of each side
    pcx[65] = 1, pcx[67] = 0x40;                            // one plane of 16384 bytes a line
    pcx += std::string("\xC1\x07\x0C", 3) + std::string(768, '\x20');
    temp.WriteFile("huge.pcx", pcx);
    EXPECT_TRUE(LoadBytes(File({Chunk(kDirectories, I32(1) + Str(TempDirectory())),
                                Chunk(kTileSets, I32(1) + Str("huge.pcx"))})));
    EXPECT_TRUE(Contains(MessageTexts(), "ERROR : This file doesn't exist : " + temp.Path("huge.pcx")));
    ASSERT_EQ(GetTileSetCount(), 1);
    EXPECT_TRUE(GetTileSet(0)->IsMissing());
}

// Nothing of a load is an edit: the history is empty afterwards, and the loaded cells are where
// undoing a layer's first stroke leads back to, never an empty layer.
TEST_F(WorkspaceFileTest, LoadingLeavesNothingToUndoAndTheLoadedCellsAreTheStartingPoint)
{
    const std::string layers = Chunk(kLayers, I32(3) + Str("A") + I32(1) + I32(1) + Block(0, 0, 8) +
                                                  Str("B") + I32(2) + I32(1) + Block(0, 8, 8) + Block(0, 16, 8) +
                                                  Str("C") + I32(1) + I32(2) + kEmptyCell + Block(0, 24, 8));
    ASSERT_TRUE(LoadBytes(File({layers})));
    CWorkspaceHistory& history = GetWorkspaceHistory();
    EXPECT_EQ(history.Count(), 0);
    EXPECT_EQ(history.CanUndo(), 0);
    EXPECT_EQ(history.CanRedo(), 0);
    EXPECT_EQ(g_layerSnapshotHistories.Count(), 0u);

    // A stroke on B, as the map view paints one, then undo: B's loaded cells, nothing else touched.
    CMapLayer* b = FindMapLayer("B");
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(BeginLayerStroke(*b));
    b->SetCell(0, 0, CMapCell::Block(0, 40, 40));
    ASSERT_EQ(history.Do(new CApplyBrushCommand(&page, "B", 1), 1), 1);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(b->GetCell(0, 0), (CMapCell{8u << 18, 8}));
    EXPECT_EQ(b->GetCell(1, 0), (CMapCell{16u << 18, 8}));
    EXPECT_EQ(history.CanUndo(), 0);
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(b->GetCell(0, 0), CMapCell::Block(0, 40, 40));
    EXPECT_EQ(FindMapLayer("C")->GetCell(0, 1), (CMapCell{24u << 18, 8}));
}

TEST_F(WorkspaceFileTest, UnreadableFileAppliesNothingButStillResetsTheHistory)
{
    MakeLayer("Existing", 1, 1);
    ASSERT_EQ(GetWorkspaceHistory().Count(), 1);
    const std::string good = File({Chunk(kLayers, I32(1) + Str("Ground") + I32(1) + I32(1) + kEmptyCell)});
    struct Case { const char* what; std::string bytes; std::string reason; };
    const Case cases[] = {
        {"not a workspace", "PK\x03\x04 a zip file, say", "not a Quillmere workspace"},
        {"cut inside a chunk", good.substr(0, good.size() - 3), "the file is truncated or damaged"},
        {"chunk size past the end", Header(1) + U32(kLayers) + U32(0x7FFFFFFF) + I32(1), "the file is truncated or damaged"},
    };
    for (const Case& c : cases) {
        messages.Clear();
        std::string path = temp.WriteFile("bad.qmws", c.bytes);
        CWorkspaceFile file(&page);
        EXPECT_FALSE(file.Load(path.c_str())) << c.what;
        EXPECT_EQ(file.GetErrorText(), c.reason) << c.what;
        EXPECT_EQ(messages.Count(), 0u) << c.what; // the document says it, with the path
        ASSERT_EQ(GetMapLayerCount(), 1) << c.what;
        // The closing pass ran: the old steps are gone.
        EXPECT_EQ(GetWorkspaceHistory().Count(), 0) << c.what;
    }
    CWorkspaceFile file(&page);
    EXPECT_FALSE(file.Load(temp.Path("missing.qmws").c_str()));
    EXPECT_EQ(file.GetErrorText(), "No such file or directory");
}

// Each case spoils one section of an otherwise good file. The section fails with the damaged
// message, nothing is made for what the section only claims, what came before stays and the
// sections after it are not applied.
TEST_F(WorkspaceFileTest, SectionsThatLieFailCleanly)
{
    CopyPicture("tiles/tiles128.pcx", "grass.pcx");
    const std::string directories = Chunk(kDirectories, I32(1) + Str(TempDirectory()));
    const std::string tiles = Chunk(kTileSets, I32(1) + Str("grass.pcx"));
    const std::string ground = Str("Ground") + I32(1) + I32(1) + Block(0, 8, 0);
    const std::string layers = Chunk(kLayers, I32(1) + ground);
    const std::string maps = Chunk(kMaps, I32(1) + Str("World") + I32(1) + I32(0) + I32(0) + I32(1) + I32(1) + I32(0) +
                                              I32(0) + Str("Ground"));
    const std::string mapHead = I32(1) + Str("World") + I32(1) + I32(0) + I32(0);
    struct Case {
        const char* what;
        std::vector<std::string> chunks;
        const char* section;
        int32_t directories, tileSets, layers, maps; // what the models hold afterwards
    };
    const int32_t d = 1; // the scratch directory, known before the load
    const Case cases[] = {
        {"directory count past the section", {Chunk(kDirectories, I32(1000) + Str("/a/")), tiles}, "search directories", d, 0, 0, 0},
        {"negative directory count", {Chunk(kDirectories, I32(-1)), tiles}, "search directories", d, 0, 0, 0},
        {"directory without its NUL", {Chunk(kDirectories, I32(2) + Str("/a/") + "/b/"), tiles}, "search directories", d + 1, 0, 0, 0},
        {"count cut short", {directories, Chunk(kTileSets, "\x01\x00"), layers}, "tile pictures", d, 0, 0, 0},
        {"tile picture count past the section", {directories, Chunk(kTileSets, I32(50) + Str("grass.pcx")), layers}, "tile pictures", d, 0, 0, 0},
        {"layer larger than its cells", {directories, tiles, Chunk(kLayers, I32(1) + Str("Huge") + I32(8192) + I32(8192) + Block(0, 0, 0) + Block(0, 0, 0)), maps}, "layers", d, 1, 0, 0},
        {"layer size overflowing 32 bits", {directories, tiles, Chunk(kLayers, I32(1) + Str("Wide") + I32(0x40000000) + I32(0x40000000) + Block(0, 0, 0) + Block(0, 0, 0)), maps}, "layers", d, 1, 0, 0},
        {"negative layer width", {directories, tiles, Chunk(kLayers, I32(1) + Str("Neg") + I32(-2) + I32(1) + Block(0, 0, 0) + Block(0, 0, 0)), maps}, "layers", d, 1, 0, 0},
        {"zero layer height", {directories, tiles, Chunk(kLayers, I32(1) + Str("Flat") + I32(1) + I32(0) + Block(0, 0, 0)), maps}, "layers", d, 1, 0, 0},
        {"second layer missing", {directories, tiles, Chunk(kLayers, I32(2) + ground + Str("Sky") + I32(1) + I32(1)), maps}, "layers", d, 1, 1, 0},
        {"layer count past the section", {directories, tiles, Chunk(kLayers, I32(3) + ground), maps}, "layers", d, 1, 0, 0},
        {"layer name without its NUL", {directories, tiles, Chunk(kLayers, I32(1) + "Groundxxxxxxxxxxxxxxxxxxx"), maps}, "layers", d, 1, 0, 0},
        {"field count past the section", {directories, tiles, layers, Chunk(kMaps, I32(1) + Str("World") + I32(0x7FFFFFFF) + I32(0) + I32(0) + I32(0))}, "maps", d, 1, 1, 0},
        {"map count past the section", {directories, tiles, layers, Chunk(kMaps, I32(400) + Str("World") + I32(1) + I32(0) + I32(0) + I32(0))}, "maps", d, 1, 1, 0},
        {"entry count past the section", {directories, tiles, layers, Chunk(kMaps, mapHead + I32(50) + I32(1) + I32(0) + I32(0) + Str("Ground"))}, "maps", d, 1, 1, 1},
        {"entry cut inside its name", {directories, tiles, layers, Chunk(kMaps, mapHead + I32(1) + I32(1) + I32(0) + I32(0) + "Gro")}, "maps", d, 1, 1, 1},
        {"map cut after its name", {directories, tiles, layers, Chunk(kMaps, I32(1) + Str("World") + I32(1))}, "maps", d, 1, 1, 0},
    };
    for (const Case& c : cases) {
        page.ResetMapEditor();
        messages.Clear();
        CFileWatchList list;
        CScopedFileWatchList scope(&list);
        ASSERT_TRUE(list.AddSearchDirectory(CStringBuf(TempDirectory().c_str())));
        const std::string path = temp.WriteFile("lies.qmws", File(c.chunks));
        CWorkspaceFile file(&page);
        EXPECT_FALSE(file.Load(path.c_str())) << c.what;
        EXPECT_EQ(messages.Last().text,
                  std::string("ERROR : The workspace file is damaged : ") + path + " (" + c.section + ")")
            << c.what;
        EXPECT_EQ(file.GetErrorText(), std::string("the ") + c.section + " section is damaged") << c.what;
        EXPECT_EQ(list.GetSearchDirectoryCount(), c.directories) << c.what;
        EXPECT_EQ(GetTileSetCount(), c.tileSets) << c.what;
        EXPECT_EQ(GetMapLayerCount(), c.layers) << c.what;
        EXPECT_EQ(GetTileMapCount(), c.maps) << c.what;
        page.ResetMapEditor(); // the tile sets leave the list before it goes
    }
}

TEST_F(WorkspaceFileTest, LayersAndMapsThatCannotBeCreatedStopTheLoad)
{
    const std::string ground = Str("Ground") + I32(1) + I32(1) + kEmptyCell;
    const std::string world = Str("World") + I32(1) + I32(0) + I32(0) + I32(0);
    struct Case { const char* what; std::string bytes; std::string message; int32_t layers, maps; };
    const Case cases[] = {
        {"two layers of one name", File({Chunk(kLayers, I32(2) + ground + ground), Chunk(kMaps, I32(1) + world)}),
         "ERROR : Can't create layer : Ground", 1, 0},
        {"two maps of one name", File({Chunk(kMaps, I32(2) + world + world), Chunk(kLayers, I32(1) + ground)}),
         "ERROR : Can't create map : World", 0, 1},
    };
    for (const Case& c : cases) {
        page.ResetMapEditor();
        messages.Clear();
        EXPECT_FALSE(LoadBytes(c.bytes)) << c.what;
        EXPECT_EQ(messages.Last().text, c.message) << c.what;
        EXPECT_EQ(GetMapLayerCount(), c.layers) << c.what;
        EXPECT_EQ(GetTileMapCount(), c.maps) << c.what;
    }
}

// Chunks of ids this version does not read (a later version's section, or a section whose id was
// damaged) are kept in file order and written back unchanged after the four sections; the load
// says once which there are.
TEST_F(WorkspaceFileTest, ChunksThisVersionDoesNotReadAreKeptAndWrittenBack)
{
    const std::string ground = Str("Ground") + I32(1) + I32(1) + Block(0, 8, 0);
    const std::string layers = Chunk(kLayers, I32(1) + ground);
    // The layers section with one bit of its id changed.
    const std::string damagedId = Chunk(kLayers ^ 0x00010000, I32(1) + ground);
    const std::string later = Chunk(0x12345678, "a later version's section");
    const std::string empty = Chunk(0x0BADF00D, "");
    const std::string maps = Chunk(kMaps, I32(0));
    struct Case { const char* what; std::vector<std::string> chunks; std::vector<CKeptChunk> kept; const char* ids; };
    const Case cases[] = {
        {"a damaged section id", {damagedId, maps}, {{kLayers ^ 0x00010000, Bytes(I32(1) + ground)}}, "0x7A450000"},
        {"chunks around the sections",
         {later, layers, empty, maps},
         {{0x12345678, Bytes("a later version's section")}, {0x0BADF00D, {}}},
         "0x12345678, 0x0BADF00D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page.ResetMapEditor();
        messages.Clear();
        const std::string path = temp.WriteFile("kept.qmws", File(c.chunks));
        CWorkspaceFile loaded(&page);
        EXPECT_TRUE(loaded.Load(path.c_str()));
        EXPECT_EQ(loaded.KeptChunks(), c.kept);
        ASSERT_EQ(messages.Count(), 1u);
        EXPECT_EQ(messages.Last().text, "WARNING : The workspace " + path +
                                            " holds sections that this version of Quillmere does not read (" + c.ids +
                                            "). They are kept and written back unchanged when the workspace is saved.");

        CWorkspaceFile saved(&page);
        saved.SetKeptChunks(loaded.KeptChunks());
        ASSERT_TRUE(saved.Save(temp.Path("again.qmws").c_str()));
        CChunkFile written(0, 0);
        ASSERT_TRUE(written.Read(temp.Path("again.qmws").c_str()));
        ASSERT_EQ(written.ChunkCount(), 4u + c.kept.size());
        for (size_t k = 0; k < c.kept.size(); ++k) {
            const uint32_t index = uint32_t(4 + k);
            const uint8_t* data = written.ChunkData(index);
            EXPECT_EQ(written.ChunkId(index), c.kept[k].id);
            EXPECT_EQ(std::vector<uint8_t>(data, data + written.ChunkSize(index)), c.kept[k].bytes);
        }
    }
}

// Bytes left after a section's last item are items its counts do not tell of: the section is
// reported as damaged, what it held loads, and so do the sections after it; the load is not
// complete (the document leaves such a workspace untitled, so it cannot overwrite the file).
TEST_F(WorkspaceFileTest, BytesAfterASectionsLastItemAreReportedAsDamage)
{
    const std::string ground = Str("Ground") + I32(1) + I32(1) + Block(0, 8, 0);
    const std::string sky = Str("Sky") + I32(1) + I32(1) + Block(0, 0, 8);
    const std::string path = temp.WriteFile("trailing.qmws", File({Chunk(kLayers, I32(1) + ground + sky),
                                                                   Chunk(kMaps, I32(1) + Str("World") + I32(1) +
                                                                                    I32(0) + I32(0) + I32(0))}));
    CWorkspaceFile file(&page);
    EXPECT_FALSE(file.Load(path.c_str()));
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"ERROR : The workspace file is damaged : " + path + " (layers)"});
    ASSERT_EQ(GetMapLayerCount(), 1);
    EXPECT_STREQ(GetMapLayer(0)->GetName(), "Ground");
    EXPECT_EQ(GetTileMapCount(), 1);
}

// A layer larger than the editor can hold is skipped with a message naming it and its size; the
// layers and maps after it load.
TEST_F(WorkspaceFileTest, ALayerTooLargeIsSkippedAndTheRestLoads)
{
    const std::string wide = Str("Wide") + I32(9000) + I32(1) + std::string(9000 * 8, '\0');
    const std::string ground = Str("Ground") + I32(1) + I32(1) + Block(0, 8, 0);
    const std::string maps = Chunk(kMaps, I32(1) + Str("World") + I32(1) + I32(0) + I32(0) + I32(0));
    EXPECT_FALSE(LoadBytes(File({Chunk(kLayers, I32(2) + wide + ground), maps})));
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{"ERROR : The layer is too large : Wide (9000 x 1 blocks; at most 8192 x 8192)"});
    ASSERT_EQ(GetMapLayerCount(), 1);
    EXPECT_STREQ(GetMapLayer(0)->GetName(), "Ground");
    EXPECT_EQ(GetMapLayer(0)->GetCell(0, 0), (CMapCell{8u << 18, 0}));
    EXPECT_EQ(GetTileMapCount(), 1);
}

// The user can no longer give a layer or a map an empty name, but a file of an earlier version may
// hold one: it still loads whole.
TEST_F(WorkspaceFileTest, EmptyNamesFromAnEarlierVersionStillLoad)
{
    const std::string layers = Chunk(kLayers, I32(1) + Str("") + I32(1) + I32(1) + Block(0, 8, 0));
    const std::string maps =
        Chunk(kMaps, I32(1) + Str("") + I32(1) + I32(0) + I32(0) + I32(1) + I32(1) + I32(0) + I32(0) + Str(""));
    EXPECT_TRUE(LoadBytes(File({layers, maps})));
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
    ASSERT_EQ(GetMapLayerCount(), 1);
    ASSERT_EQ(GetTileMapCount(), 1);
    const std::string saved = SaveBytes();
    EXPECT_NE(saved.find(layers + maps), std::string::npos);
}

TEST_F(WorkspaceFileTest, KnownDirectoriesAreNotAddedAgain)
{
    struct Case { const char* what; std::vector<std::string> known; std::vector<std::string> stored; std::vector<std::string> after; };
    const Case cases[] = {
        {"own directory stored", {"/w/"}, {"/w/"}, {"/w/"}},
        {"stored twice", {}, {"/w/", "/w/"}, {"/w/"}},
        {"new ones appended in order", {"/w/"}, {"/b/", "/w/", "/a/"}, {"/w/", "/b/", "/a/"}},
        {"same directory in another spelling", {"/w/"}, {"/w", "\\w\\"}, {"/w/"}},
        {"case is kept apart", {"/w/"}, {"/W/"}, {"/w/", "/W/"}},
    };
    for (const Case& c : cases) {
        CFileWatchList list;
        CScopedFileWatchList scope(&list);
        for (const std::string& d : c.known) list.AddSearchDirectory(CStringBuf(d.c_str()));
        std::string section = I32(int32_t(c.stored.size()));
        for (const std::string& d : c.stored) section += Str(d);
        EXPECT_TRUE(LoadBytes(File({Chunk(kDirectories, section)}))) << c.what;
        std::vector<std::string> after;
        for (int32_t i = 0; i < list.GetSearchDirectoryCount(); ++i) after.push_back(list.GetSearchDirectory(i)->Text());
        EXPECT_EQ(after, c.after) << c.what;
    }
}

TEST_F(WorkspaceFileTest, OpenAndSaveCyclesDoNotGrowTheFile)
{
    Import(CopyPicture("tiles/tiles128.pcx", "grass.pcx"));
    MakeLayer("Ground", 4, 4);
    const std::string first = SaveBytes("cycle.qmws");
    for (int cycle = 0; cycle < 3; ++cycle) {
        // Opening adds the workspace's own directory first, as the document does.
        CFileWatchList list;
        CScopedFileWatchList scope(&list);
        list.AddSearchDirectory(CStringBuf(TempDirectory().c_str()));
        page.ResetMapEditor();
        CWorkspaceFile file(&page);
        ASSERT_TRUE(file.Load(temp.Path("cycle.qmws").c_str()));
        EXPECT_EQ(SaveBytes("cycle.qmws"), first) << "cycle " << cycle;
        page.ResetMapEditor(); // the tile sets leave the list before it goes
    }
}

TEST_F(WorkspaceFileTest, FailedSaveKeepsTheOldFileAndSaysWhy)
{
    MakeLayer("Ground", 64, 64);
    const std::string old = "the previous workspace";
    const std::string target = temp.WriteFile("level.qmws", old);
    const std::string blocker = temp.WriteFile("blocker", "a file, not a directory");
    struct Case { const char* what; std::string path; int64_t diskBytes; std::string reason; };
    const Case cases[] = {
        {"directory part is a file", blocker + "/level.qmws", -1, "Not a directory"},
        {"disk full before the cells", target, 40, "No space left on device"},
        {"disk full inside the cells", target, 20000, "No space left on device"},
    };
    for (const Case& c : cases) {
        CWorkspaceFile file(&page);
        CChunkFile::SimulateDiskFull(c.diskBytes);
        EXPECT_FALSE(file.Save(c.path.c_str())) << c.what;
        CChunkFile::SimulateDiskFull(-1);
        EXPECT_EQ(file.GetErrorText(), c.reason) << c.what;
        EXPECT_EQ(ReadWholeFile(target), old) << c.what;
        EXPECT_EQ(ReadWholeFile(blocker), "a file, not a directory") << c.what;
    }
    EXPECT_EQ(EntryNames(temp.Path()), (std::set<std::string>{"level.qmws", "blocker"})); // no temporary file is left
}

// Whichever allocation fails, the target holds either the old file or the whole new one.
TEST_F(WorkspaceFileTest, OutOfMemoryWhileSavingNeverLeavesAHalfWrittenFile)
{
    Import(CopyPicture("tiles/tiles128.pcx", "grass.pcx"));
    MakeLayer("Ground", 3, 3);
    ASSERT_NE(page.CreateNewMap("World"), nullptr);
    GetTileMap(0)->GetField(0)->AddEntry(true, 0, 0, "Ground");
    const std::string complete = SaveBytes("complete.qmws");
    const std::string target = temp.WriteFile("level.qmws", "old");
    bool sawFailure = false, sawSuccess = false;
    for (long n = 0; n < 200 && !sawSuccess; ++n) {
        CWorkspaceFile file(&page);
        QmHeapFailAfter(n, 1);
        const bool saved = file.Save(target.c_str());
        QmHeapFailAfter(-1);
        const std::string bytes = ReadWholeFile(target);
        if (saved) {
            EXPECT_EQ(bytes, complete) << n;
            sawSuccess = true;
        } else {
            EXPECT_EQ(bytes, "old") << n;
            EXPECT_EQ(file.GetErrorText(), "Cannot allocate memory") << n;
            sawFailure = true;
        }
    }
    EXPECT_TRUE(sawFailure);
    EXPECT_TRUE(sawSuccess);
}

// Whichever allocation fails while loading, the load stops without harm: either everything is
// there, or the load says it failed.
TEST_F(WorkspaceFileTest, OutOfMemoryWhileLoadingNeverCrashesOrLies)
{
    BuildRichWorkspace(page, CopyPicture("tiles/tiles128.pcx", "grass.pcx"),
                       CopyPicture("tiles/tiles256.pcx", "rocks.pcx"));
    const std::string complete = DescribeWorkspace();
    SaveBytes("rich.qmws");
    bool sawFailure = false, sawSuccess = false;
    for (long n = 0; n < 2000 && !sawSuccess; ++n) {
        GetWorkspaceHistory().Reset();
        page.ResetMapEditor();
        messages.Clear();
        CWorkspaceFile file(&page);
        QmHeapFailAfter(n, 1);
        const bool loaded = file.Load(temp.Path("rich.qmws").c_str());
        QmHeapFailAfter(-1);
        if (loaded) {
            EXPECT_EQ(DescribeWorkspace(), complete) << n;
            sawSuccess = true;
        } else {
            sawFailure = true;
        }
    }
    EXPECT_TRUE(sawFailure);
    EXPECT_TRUE(sawSuccess);
}

TEST_F(WorkspaceFileTest, WithoutAMapPageNothingIsSavedOrLoaded)
{
    const std::string target = temp.WriteFile("level.qmws", "old");
    CWorkspaceFile file(nullptr);
    EXPECT_FALSE(file.Save(target.c_str()));
    EXPECT_FALSE(file.Load(target.c_str()));
    EXPECT_EQ(ReadWholeFile(target), "old");
}

TEST(WorkspaceFileReading, ReadFunctionsStayInsideTheChunk)
{
    CWorkspaceFile file(nullptr);
    std::string text;
    int32_t value = 0;
    char bytes[8] = {};
    // No cursor yet.
    EXPECT_FALSE(file.ReadInt(&value));
    EXPECT_FALSE(file.ReadString(&text));
    EXPECT_FALSE(file.ReadBytes(bytes, 1));

    const std::string data = I32(-7) + Str("abc") + "xy";
    ASSERT_TRUE(file.AddChunk(kLayers));
    ASSERT_TRUE(file.WriteBytes(data.data(), uint32_t(data.size())));
    file.BeginReading(0);
    EXPECT_EQ(file.ReadRemaining(), data.size());
    ASSERT_TRUE(file.ReadInt(&value));
    EXPECT_EQ(value, -7);
    ASSERT_TRUE(file.ReadString(&text));
    EXPECT_EQ(text, "abc");
    // "xy" has no NUL before the end, and three bytes are more than remain: both fail and move nothing.
    EXPECT_FALSE(file.ReadString(&text));
    EXPECT_FALSE(file.ReadBytes(bytes, 3));
    EXPECT_FALSE(file.ReadInt(&value));
    EXPECT_EQ(file.ReadRemaining(), 2u);
    ASSERT_TRUE(file.ReadBytes(bytes, 2));
    EXPECT_EQ(std::string(bytes, 2), "xy");
    EXPECT_EQ(file.ReadRemaining(), 0u);
    EXPECT_TRUE(file.ReadBytes(bytes, 0));

    file.BeginReading(5); // no such chunk
    EXPECT_FALSE(file.ReadBytes(bytes, 0));
}

TEST(WorkspaceFileWriting, ValuesAreLittleEndianAndStringsEndInNul)
{
    CWorkspaceFile file(nullptr);
    EXPECT_FALSE(file.WriteInt(1)); // no chunk yet
    ASSERT_TRUE(file.AddChunk(kMaps));
    ASSERT_TRUE(file.WriteInt(-2));
    ASSERT_TRUE(file.WriteString(""));
    ASSERT_TRUE(file.WriteString("ab"));
    ASSERT_TRUE(file.WriteInt(0x01020304));
    const std::string expected = std::string("\xFE\xFF\xFF\xFF", 4) + std::string(1, '\0') + std::string("ab\0", 3) +
                                 std::string("\x04\x03\x02\x01", 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.ChunkData(0)), file.ChunkSize(0)), expected);
}

} // namespace
