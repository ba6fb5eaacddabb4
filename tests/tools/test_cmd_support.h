#pragma once
#include "tests/support/temp_dir_helpers.h"
#include "tests/workspace/workspace_file_bytes.h"

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

// Records of the layers and maps sections, for the qmtool tests.
namespace qmws {
// A layer record: name, width, height and the cells line by line.
std::string Layer(const std::string& name, int32_t width, int32_t height, const std::vector<std::string>& cells);
struct Entry
{
    bool visible;
    int32_t x, y;
    std::string layer;
};
// A map record with its fields and active pair.
std::string Map(const std::string& name, const std::vector<std::vector<Entry>>& fields, int32_t activeField,
                int32_t activeEntry);
} // namespace qmws

// The workspace most qmtool tests work on, written into a scratch directory beside two real tile
// pictures: grass.pcx (tests/data/tiles/tiles128.pcx) and rocks.pcx (tiles128_netpbm.pcx).
//   layers: Ground 3x2 (grass and rocks blocks, one mirrored, one empty), Trees 2x1 (rocks);
//   maps: World with field 0 = [Ground visible at 0,0; Trees visible at 8,8] and field 1 =
//         [Trees hidden at 0,0; Nowhere visible at 0,0], active pair (0, 1); Empty with no entries.
struct SampleWorkspace
{
    CTestTempDir dir;
    std::string path; // dir/level.qmws
    std::string bytes;

    // extraDirectories go into the directories section (the file stores no other).
    explicit SampleWorkspace(const std::vector<std::string>& extraDirectories = {});
    std::string PicturePath(const std::string& name) const { return dir.Path(name); }
};

// The colours of the tile pictures as decoded by a reference decoder (tests/data/display/*.reference.png).
const QImage& GrassReference();
const QImage& RocksReference();
