#include "tests/tools/test_cmd_support.h"

#include <filesystem>

namespace qmws {

std::string U32(uint32_t value)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[size_t(i)] = char(value >> (8 * i));
    return out;
}

std::string Block(uint32_t index, uint32_t x, uint32_t y, bool mirrorX, bool mirrorY)
{
    return Cell(x << 18 | index << 2 | (mirrorY ? 2u : 0u) | (mirrorX ? 1u : 0u), y);
}

std::string Chunk(uint32_t id, const std::string& data) { return U32(id) + U32(uint32_t(data.size())) + data; }

std::string File(const std::vector<std::string>& chunks)
{
    std::string bytes = U32(0x0CAFA007) + U32(0xCBACB007) + U32(1) + U32(uint32_t(chunks.size()));
    for (const std::string& chunk : chunks) bytes += chunk;
    return bytes;
}

std::string Layer(const std::string& name, int32_t width, int32_t height, const std::vector<std::string>& cells)
{
    std::string record = Str(name) + I32(width) + I32(height);
    for (const std::string& cell : cells) record += cell;
    return record;
}

std::string Map(const std::string& name, const std::vector<std::vector<Entry>>& fields, int32_t activeField,
                int32_t activeEntry)
{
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
    bytes = File({
        Chunk(kDirectories, directories),
        Chunk(kTileSets, I32(2) + Str("grass.pcx") + Str("rocks.pcx")),
        Chunk(kLayers, I32(2) +
                           Layer("Ground", 3, 2,
                                 {Block(0, 0, 0), Block(0, 8, 0), Block(1, 16, 8, true, false),
                                  kEmpty, Block(1, 120, 120), Block(0, 24, 16, false, true)}) +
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
    static const QImage image(QString::fromStdString(TestDataPath("display/tiles128.reference.png")));
    return image;
}

const QImage& RocksReference()
{
    static const QImage image(QString::fromStdString(TestDataPath("display/tiles128_netpbm.reference.png")));
    return image;
}
