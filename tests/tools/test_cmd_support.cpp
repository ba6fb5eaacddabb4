/*
 * Builds the byte records of layers and maps, and from them a small workspace file beside two tile
 * pictures. Layer and Map each return a single record; the caller writes the count in front and
 * wraps the lot in a Chunk, as the SampleWorkspace constructor does.
 */
#include "tests/tools/test_cmd_support.h"

#include <filesystem>

namespace qmws {

std::string Layer(const std::string& name, int32_t width, int32_t height, const std::vector<std::string>& cells)
{
    // No cell count is written, so a well-formed record needs width times height cells: Ground is
    // 3x2 and passes six.
    std::string record = Str(name) + I32(width) + I32(height);
    for (const std::string& cell : cells) record += cell;
    return record;
}

std::string Map(const std::string& name, const std::vector<std::vector<Entry>>& fields, int32_t activeField,
                int32_t activeEntry)
{
    // The counts come from the vectors, but the active pair is written as given: Empty stores 0,
    // -1 for its one field without entries.
    std::string record = Str(name) + I32(int32_t(fields.size())) + I32(activeField) + I32(activeEntry);
    for (const std::vector<Entry>& field : fields) {
        record += I32(int32_t(field.size()));
        for (const Entry& e : field) record += I32(e.visible ? 1 : 0) + I32(e.x) + I32(e.y) + Str(e.layer);
    }
    return record;
}

} // namespace qmws

using namespace qmws;

SampleWorkspace::SampleWorkspace(const std::vector<std::string>& extraDirectories)
{
    std::filesystem::copy_file(TestDataPath("tiles/tiles128.pcx"), dir.Path("grass.pcx"));
    std::filesystem::copy_file(TestDataPath("tiles/tiles128_netpbm.pcx"), dir.Path("rocks.pcx"));
    std::string directories = I32(int32_t(extraDirectories.size()));
    for (const std::string& d : extraDirectories) directories += Str(d);
    // The directories section has to stay first, because Canonical in test_cmd_resave.cpp replaces
    // the first chunk.
    bytes = File({
        Chunk(kDirectories, directories),
        Chunk(kTileSets, I32(2) + Str("grass.pcx") + Str("rocks.pcx")),
        Chunk(kLayers, I32(2) +
                           Layer("Ground", 3, 2,
                                 {Block(0, 0, 0), Block(0, 8, 0), Block(1, 16, 8, true, false),
                                  kEmptyCell, Block(1, 120, 120), Block(0, 24, 16, false, true)}) +
                           Layer("Trees", 2, 1, {Block(1, 40, 40), Block(1, 48, 40)})),
        Chunk(kMaps, I32(2) +
                         Map("World", {{{true, 0, 0, "Ground"}, {true, 8, 8, "Trees"}},
                                       {{false, 0, 0, "Trees"}, {true, 0, 0, "Nowhere"}}},
                             0, 1) +
                         Map("Empty", {{}}, 0, -1)),
    });
    path = dir.WriteFile("level.qmws", bytes);
}

const QImage& GrassReference()
{
    // Loaded on the first call and kept, so the reference stays valid; a file that can't be read
    // gives a null image.
    static const QImage image(QString::fromStdString(TestDataPath("display/tiles128.reference.png")));
    return image;
}

const QImage& RocksReference()
{
    static const QImage image(QString::fromStdString(TestDataPath("display/tiles128_netpbm.reference.png")));
    return image;
}
