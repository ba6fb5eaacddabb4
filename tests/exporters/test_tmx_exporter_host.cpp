// The Tiled exporter driven through a host made here, for what a workspace file cannot hold: hosts
// that fail, names that clash as file names, palettes shorter than the pixels need.
#include "plugins/plugin_loader.h"
#include "tests/exporters/tmx_file.h"
#include "tests/exporters/tmx_test_workspace.h"

#include <QImage>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

using namespace QmPlugin;

const std::string kPluginPath = std::string(QM_BINARY_DIR) + "/tools/Plugins/tmx.so";

// Packs the column from bit 18 and the tile set from bit 2 of the first word, with the row alone
// in the second. Block(1, 8, 0) gives 8 << 18 | 1 << 2 = 0x200004 and 0.
CMapCell Block(uint32_t tileSet, uint32_t x, uint32_t y) { return CMapCell{x << 18 | tileSet << 2, y}; }

// The cells lie row after row without gaps; lines holds a pointer to the start of each row and is
// filled in by GetLayerInfo.
struct FakeLayer
{
    std::string name;
    int32_t width, height;
    std::vector<CMapCell> cells;
    std::vector<const CMapCell*> lines;
};
struct FakeEntry
{
    std::string layer;
    int32_t x = 0, y = 0;
};
struct FakeMap
{
    std::string name;
    std::vector<std::vector<FakeEntry>> fields;
};
// Each pixel is one byte, an index into palette, and may lie past its end.
struct FakeTileSet
{
    std::string path;
    int32_t width, height;
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> palette;
};

// A workspace in memory; fail names the routine that answers false.
class FakeHost final : public CQMHost
{
public:
    std::vector<FakeTileSet> tileSets;
    std::vector<FakeLayer> layers;
    std::vector<FakeMap> maps;
    // Empty lets each routine succeed; the values tested for are "tile set", "lines", "map",
    // "field" and "entry".
    std::string fail;

    void AddLayer(const std::string& name, int32_t width, int32_t height, CMapCell cell)
    {
        layers.push_back({name, width, height, std::vector<CMapCell>(size_t(width * height), cell), {}});
    }

    int32_t GetTileSetCount() override { return int32_t(tileSets.size()); }
    // The palette and pixel pointers handed out still belong to this host, so tileSets must not
    // change while an export uses them.
    bool GetTileSetInfo(int32_t index, CQMTileSetInfo* info) override
    {
        if (fail == "tile set" || index < 0 || index >= GetTileSetCount()) return false;
        const FakeTileSet& t = tileSets[size_t(index)];
        info->filePath.Assign(t.path.c_str());
        info->palette = t.palette.data();
        info->pixels = t.pixels.data();
        info->paletteCount = int32_t(t.palette.size());
        // The pitch equals the width because rows are stored without padding.
        info->width = info->pitch = t.width;
        info->height = t.height;
        return true;
    }
    int32_t GetLayerCount() override { return int32_t(layers.size()); }
    bool GetLayerInfoByName(const CNameString* name, CQMLayerInfo* info) override
    {
        // Searching from the end makes the last of several layers with one name win.
        for (int32_t i = GetLayerCount() - 1; i >= 0; --i)
            if (name->Text() && layers[size_t(i)].name == name->Text()) return GetLayerInfo(i, info);
        return false;
    }
    bool GetLayerInfo(int32_t index, CQMLayerInfo* info) override
    {
        FakeLayer& l = layers[size_t(index)];
        // The row pointers are rebuilt on each call, since copying the host or adding to its
        // layers could leave older ones pointing at cells that have moved.
        l.lines.clear();
        for (int32_t line = 0; line < l.height; ++line) l.lines.push_back(l.cells.data() + line * l.width);
        info->name.Assign(l.name.c_str());
        info->width = l.width;
        info->height = l.height;
        // This failure still returns true: the exporter has to notice the null pointer by itself.
        info->lines = fail == "lines" ? nullptr : l.lines.data();
        return true;
    }
    int32_t GetMapCount() override { return int32_t(maps.size()); }
    bool GetMapInfo(int32_t index, CQMMapInfo* info) override
    {
        if (fail == "map") return false;
        info->name.Assign(maps[size_t(index)].name.c_str());
        info->fieldCount = int32_t(maps[size_t(index)].fields.size());
        return true;
    }
    // Maps are looked up by name here, not by index; the count goes back through the pointer that
    // the query carries.
    bool GetFieldEntryCount(CQMFieldQuery query) override
    {
        const FakeMap* map = Find(query.mapName);
        if (fail == "field" || !map) return false;
        *query.entryCount = int32_t(map->fields[size_t(query.fieldIndex)].size());
        return true;
    }
    bool GetFieldEntryInfo(CQMEntryQuery query) override
    {
        const FakeMap* map = Find(query.mapName);
        if (fail == "entry" || !map) return false;
        const FakeEntry& e = map->fields[size_t(query.fieldIndex)][size_t(query.entryIndex)];
        query.entry->visible = 1;
        query.entry->x = e.x;
        query.entry->y = e.y;
        query.entry->layerName.Assign(e.layer.c_str());
        return true;
    }

private:
    // The first map of a name answers, so in SmallWorkspace the entries of the second "a/b" are
    // those of the first.
    const FakeMap* Find(const CNameString& name) const
    {
        for (const FakeMap& m : maps)
            if (name.Text() && m.name == name.Text()) return &m;
        return nullptr;
    }
};

// Two 16x8 tile sets whose pictures have the same name, two maps whose names clash as file names.
FakeHost SmallWorkspace()
{
    FakeHost host;
    // Index 3 lies past the three palette entries of the first picture.
    FakeTileSet first{"/a/tiles.pcx", 16, 8, std::vector<uint8_t>(16 * 8, 1), {0x000000, 0x0000FF, 0x00FF00}};
    // Pixel 1 is the second of the top row, which the palette test reads back at (1, 0).
    first.pixels[1] = 3;
    host.tileSets = {first, {"/b/tiles.pcx", 16, 8, std::vector<uint8_t>(16 * 8, 0), {0x000000}}};
    // Both cells show the block at column 8 of tile set 1, which is the second tile of the second
    // picture.
    host.AddLayer("Bad \x01 name \xFF", 2, 1, Block(1, 8, 0));
    host.maps = {{"a/b", {{{"Bad \x01 name \xFF", 0, 0}}}}, {"a_b", {{}}}, {"a/b", {{}}}};
    return host;
}

// Runs the plugin's exporter on host, writing to target.
bool RunExport(FakeHost& host, const std::string& target)
{
    // The order matters: the exporter's code lives in the plugin, so the object is released before
    // the plugin is unloaded, and the result is kept in a local variable until then.
    CQMPluginDescriptor* descriptor = LoadPlugin(kPluginPath.c_str());
    if (!descriptor) return false;
    CQMExporter* exporter = descriptor->CreateObject();
    const bool exported = exporter && exporter->Export(target.c_str(), &host);
    if (exporter) descriptor->ReleaseObject(exporter);
    UnloadPlugin();
    return exported;
}

TEST(TmxExporterHost, NamesEveryFileOnceWhateverTheWorkspaceNamesAre)
{
    FakeHost host = SmallWorkspace();
    CTestTempDir dir;
    ASSERT_TRUE(RunExport(host, dir.Path("out.tmx")));
    // The first map takes the chosen name, so its "a/b" clashes with nothing. "a_b" then gets
    // out-a_b.tmx, and the second "a/b", whose slash becomes an underscore, has to take the number
    // 2.
    EXPECT_EQ(FilesIn(dir.Path()), (std::set<std::string>{"out.tmx", "out-a_b.tmx", "out-a_b-2.tmx", "out-tiles.png",
                                                           "out-tiles-2.png"}));
    TmxFile tmx;
    ASSERT_TRUE(tmx.Read(dir.Path("out.tmx")));
    ASSERT_EQ(tmx.tileSets.size(), 2u);
    EXPECT_EQ(tmx.tileSets[1].imageSource, "out-tiles-2.png");
    // The first picture is 16x8 pixels, two tiles with ids 1 and 2, so the second starts at 3.
    EXPECT_EQ(tmx.tileSets[1].firstId, 3u);
    ASSERT_EQ(tmx.layers.size(), 1u);
    // Characters XML cannot hold become '?'; the cells still point at the second picture.
    EXPECT_EQ(tmx.layers[0].name, "Bad ? name ?");
    // First id 3 plus one tile to the right gives 4 in both cells.
    EXPECT_EQ(tmx.layers[0].cells, (std::vector<uint32_t>{4, 4}));
}

TEST(TmxExporterHost, PixelsPastThePaletteAreBlackAsTheEditorDrawsThem)
{
    FakeHost host = SmallWorkspace();
    CTestTempDir dir;
    ASSERT_TRUE(RunExport(host, dir.Path("out.tmx")));
    const QImage png(QString::fromStdString(dir.Path("out-tiles.png")));
    ASSERT_EQ(png.size(), QSize(16, 8));
    // The mask removes QImage's alpha. Palette entry 0x0000FF has red in its low byte, while
    // QImage keeps red in the high one, hence 0xFF0000.
    EXPECT_EQ(png.pixel(0, 0) & 0xFFFFFF, 0xFF0000u); // palette entry 1: red in bits 0-7
    EXPECT_EQ(png.pixel(1, 0) & 0xFFFFFF, 0u);
}

TEST(TmxExporterHost, AHostThatFailsFailsTheExportAndNothingIsWritten)
{
    // "tile set" is not in this list because that failure does not fail the export; the next test
    // covers it.
    const char* const failures[] = {"map", "field", "entry", "lines"};
    for (const char* failure : failures) {
        SCOPED_TRACE(failure);
        FakeHost host = SmallWorkspace();
        host.fail = failure;
        CTestTempDir dir;
        EXPECT_FALSE(RunExport(host, dir.Path("out.tmx")));
        // The folder began empty, so this also catches temporary files left behind.
        EXPECT_TRUE(FilesIn(dir.Path()).empty());
    }
}

TEST(TmxExporterHost, ATileSetThatCannotBeExportedIsLeftOutWithItsCells)
{
    // In the second case the tile set starts at id 1 and the block is its second tile, hence 2;
    // with no tile set at all the cells are 0, which is empty.
    struct Case { const char* what; bool failTileSets, hugeFirst; size_t tileSets; std::vector<uint32_t> cells; };
    // The layer shows block (8, 0) of tile set 1. A picture of 2^28 tiles would number its tiles
    // into Tiled's flag bits: left out, it takes no ids, and tile set 1 (then the first written)
    // starts at id 1.
    const Case cases[] = {
        {"the host gives none", true, false, 0, {0, 0}},
        {"a first one too large for Tiled's ids", false, true, 1, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHost host = SmallWorkspace();
        if (c.failTileSets) host.fail = "tile set";
        // 8 << 14 is 131072 pixels, or 16384 tiles a side, and 16384 x 16384 = 2^28. Just one byte
        // of pixels backs that size, so the exporter must turn the picture down by its dimensions
        // before reading any.
        if (c.hugeFirst) host.tileSets[0] = {"/huge.pcx", 8 << 14, 8 << 14, {0}, {0}};
        CTestTempDir dir;
        // Leaving out a tile set is no failure: the export succeeds and the map keeps its layer.
        ASSERT_TRUE(RunExport(host, dir.Path("out.tmx")));
        TmxFile tmx;
        ASSERT_TRUE(tmx.Read(dir.Path("out.tmx")));
        EXPECT_EQ(tmx.tileSets.size(), c.tileSets);
        ASSERT_EQ(tmx.layers.size(), 1u);
        EXPECT_EQ(tmx.layers[0].cells, c.cells);
    }
}

} // namespace
