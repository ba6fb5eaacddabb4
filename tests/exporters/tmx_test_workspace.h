#pragma once
#include "tests/support/temp_dir_helpers.h"

#include <set>
#include <string>

// The workspace the Tiled exporter's tests export, written into a scratch directory beside two real
// tile pictures: tiles.pcx (tests/data/tiles/tiles256.pcx, 32x32 blocks) and "land scape.pcx"
// (landscape.pcx, 32x16 blocks).
//   layers: Ground 4x3 (blocks of both pictures, mirrored each way, two empty cells);
//           "Rocks & <trees>" 3x2 (a block off the 8-pixel grid, one outside its picture, one of a
//           tile set that does not exist); Clouds 2x2.
//   maps:   World, 5x5 blocks: field 0 = [Ground at 0,0; Rocks at 13,3], field 1 = [Clouds hidden
//           at 8,8; Nowhere (no such layer); "" (no layer); Clouds at -11,-5], field 2 = [Ground at
//           9,17, one pixel past the map's right edge];
//           "Cave/Deeper down", 6x4 blocks: field 0 = [Clouds at 0,0; Ground hidden at 16,8],
//           field 1 = [Rocks at -8,8];
//           Corner, 1x2 blocks: [Clouds at -11,-5].
struct TmxTestWorkspace
{
    CTestTempDir dir;
    std::string path;          // dir/level.qmws
    // The same workspace with the off-grid block left empty: what Tiled can show of it.
    std::string tiledViewPath; // dir/tiled-view.qmws

    TmxTestWorkspace();
    // The workspace's bytes, the off-grid block kept or emptied.
    static std::string Bytes(bool offGridBlock);
};

// The files and folders below directory, as paths relative to it.
std::set<std::string> FilesIn(const std::string& directory);
