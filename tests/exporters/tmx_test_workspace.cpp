/*
 * Builds a small workspace file in memory and writes it beside the tile pictures it names. Layers
 * and Maps each return the content of one chunk, a count followed by that many records, and Bytes
 * joins them with the tile set list. Maps refer to layers by name and blocks to tile sets by
 * index, so a rename or reordering in one function must be followed in the others.
 */
#include "tests/exporters/tmx_test_workspace.h"

#include "tests/tools/test_cmd_support.h"
#include "tests/workspace/workspace_file_bytes.h"

#include <filesystem>

using namespace qmws;

namespace {

// Tile set indexes.
constexpr uint32_t kTiles = 0, kLand = 1;

std::string Layers(bool offGridBlock)
{
    const std::string ground = Layer("Ground", 4, 3,
                                     {Block(kTiles, 0, 0), Block(kTiles, 8, 0, true), Block(kLand, 64, 8),
                                      Block(kTiles, 24, 16, false, true), Block(kLand, 128, 64, true, true), kEmptyCell,
                                      Block(kTiles, 248, 248), Block(kLand, 200, 120), Block(kTiles, 40, 40),
                                      Block(kLand, 8, 8, true), kEmptyCell, Block(kTiles, 16, 8, true)});
    // Land blocks end at x = 32 * 8 = 256, so the block at 256, 0 starts just outside the picture.
    // Tile set 7 is beyond the two in the list.
    const std::string rocks = Layer("Rocks & <trees>", 3, 2,
                                    {Block(kLand, 0, 0, false, true), offGridBlock ? Block(kTiles, 3, 5) : kEmptyCell,
                                     Block(kLand, 256, 0), Block(7, 8, 8), Block(kLand, 248, 120, true),
                                     Block(kTiles, 120, 0)});
    const std::string clouds = Layer("Clouds", 2, 2,
                                     {Block(kTiles, 64, 64), Block(kTiles, 72, 64, true, true), Block(kLand, 96, 32),
                                      Block(kLand, 104, 32)});
    return I32(3) + ground + rocks + clouds;
}

std::string Maps()
{
    // Field 2 sets the size: 9 / 8 + 4 = 5 blocks across and 17 / 8 + 3 = 5 down.
    const std::string world = Map("World",
                                  {{{true, 0, 0, "Ground"}, {true, 13, 3, "Rocks & <trees>"}},
                                   {{false, 8, 8, "Clouds"}, {true, 0, 0, "Nowhere"}, {true, 0, 0, ""},
                                    {true, -11, -5, "Clouds"}},
                                   {{true, 9, 17, "Ground"}}},
                                  0, 0);
    // The hidden Ground alone makes this map 6x4: 16 / 8 + 4 across and 8 / 8 + 3 down.
    const std::string cave = Map("Cave/Deeper down",
                                 {{{true, 0, 0, "Clouds"}, {false, 16, 8, "Ground"}}, {{true, -8, 8, "Rocks & <trees>"}}},
                                 0, 0);
    // Its only entry starts left of and above it: offsets divide toward zero, so it is one block wide
    // (-11 / 8 = -1, + 2) and two high (-5 / 8 = 0, + 2).
    const std::string corner = Map("Corner", {{{true, -11, -5, "Clouds"}}}, 0, 0);
    return I32(3) + world + cave + corner;
}

} // namespace

std::string TmxTestWorkspace::Bytes(bool offGridBlock)
{
    // The order of the two picture names must match kTiles and kLand.
    return File({
        Chunk(kDirectories, I32(0)),
        Chunk(kTileSets, I32(2) + Str("tiles.pcx") + Str("land scape.pcx")),
        Chunk(kLayers, Layers(offGridBlock)),
        Chunk(kMaps, Maps()),
    });
}

TmxTestWorkspace::TmxTestWorkspace()
{
    std::filesystem::copy_file(TestDataPath("tiles/tiles256.pcx"), dir.Path("tiles.pcx"));
    std::filesystem::copy_file(TestDataPath("tiles/landscape.pcx"), dir.Path("land scape.pcx"));
    path = dir.WriteFile("level.qmws", Bytes(true));
    tiledViewPath = dir.WriteFile("tiled-view.qmws", Bytes(false));
}

std::set<std::string> FilesIn(const std::string& directory)
{
    // A sorted set makes comparisons independent of the order in which the file system lists its
    // entries.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory))
        names.insert(entry.path().lexically_relative(directory).string());
    return names;
}
