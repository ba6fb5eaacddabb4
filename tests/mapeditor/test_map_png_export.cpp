// A map written as a PNG is the picture the renderer draws, indexed when the colours it shows fit a
// palette of 256 and RGB otherwise, whatever the tile sets' palettes claim.
#include "display/pixels_dx.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_png_export.h"
#include "mapeditor/map_renderer.h"
#include "mapeditor/tile_set_import.h"
#include "tests/mapeditor/map_test_support.h"
#include "tests/support/temp_dir_helpers.h"

#include <QImage>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

class MapPngExportTest : public MapDisplayTest
{
protected:
    void SetUp() override
    {
        MapDisplayTest::SetUp();
        // 256 colours, none of them black: with the black ground, one too many for a palette
        // unless the ground never shows.
        const std::string landscape = dir.Path("landscape.pcx");
        std::filesystem::copy_file(TestDataPath("tiles/landscape.pcx"), landscape);
        ASSERT_TRUE(ImportTileSetFiles({landscape}, nullptr));
    }

    // A layer of 48 x 20 cells; blocks is how many different blocks of the picture it shows (in
    // turn, some mirrored), hole whether one cell is left empty.
    void AddLayer(const char* name, uint32_t blocks, bool hole)
    {
        auto* layer = new CMapLayer();
        ASSERT_TRUE(layer->SetName(name));
        ASSERT_TRUE(layer->Resize(48, 20, 0));
        for (int32_t l = 0; l < 20; ++l)
            for (int32_t c = 0; c < 48; ++c) {
                const uint32_t k = uint32_t(l * 48 + c) * 7 % blocks;
                CMapCell cell = CMapCell::Block(0, (k % 32) * 8, (k / 32 % 16) * 8);
                if (k % 3 == 0) cell.ToggleMirrorX();
                layer->SetCell(c, l, cell);
            }
        if (hole) layer->SetCell(17, 11, CMapCell::Empty());
        ASSERT_TRUE(AddMapLayer(layer, true));
    }

    // The picture as 0xRRGGBB pixels, drawn at once.
    std::vector<uint32_t> DrawWhole(const CMapRenderer& renderer, float zoom)
    {
        sdm_cPixelsDx whole(false, nullptr, true);
        EXPECT_TRUE(CMapRenderer::PrepareBlackTarget(whole, unsigned(renderer.GetWidth(zoom)),
                                                     unsigned(renderer.GetHeight(zoom))));
        renderer.Draw(whole, zoom);
        std::vector<uint32_t> pixels = ReadPixels(whole);
        for (uint32_t& p : pixels)
            p = ((p & whole.redToPixel(0xFF)) >> __builtin_ctz(whole.redToPixel(0xFF))) << 16 |
                ((p & whole.greenToPixel(0xFF)) >> __builtin_ctz(whole.greenToPixel(0xFF))) << 8 |
                (p & whole.blueToPixel(0xFF)) >> __builtin_ctz(whole.blueToPixel(0xFF));
        return pixels;
    }

    CTestTempDir dir;
};

int ColourType(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    char header[26] = {};
    file.read(header, sizeof header);
    return file ? header[25] : -1;
}

TEST_F(MapPngExportTest, IndexedWhenTheColoursShownFitAPalette)
{
    struct Case { const char* what; uint32_t blocks; bool hole; float zoom; int colourType; };
    const Case cases[] = {
        {"every block, covered: 256 colours shown", 512, false, 1.0f, 3},
        {"every block, covered, zoomed", 512, false, 1.5f, 3},
        {"every block and the ground: 257", 512, true, 1.0f, 2},
        {"every block and the ground, enlarged", 512, true, 2.0f, 2},
        // Shrunk, a copy picks only some pixels of every block: fewer colours than the picture has.
        {"every block and the ground, shrunk", 512, true, 0.5f, 3},
        {"a few blocks and the ground", 5, true, 1.0f, 3},
    };
    int layer = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "Layer" + std::to_string(layer++);
        AddLayer(name.c_str(), c.blocks, c.hole);
        CMapRenderer renderer;
        ASSERT_TRUE(renderer.ShowLayer(name.c_str()));
        CMapPngExport exporter;
        exporter.SetBandRows(7);
        uint64_t lastDone = 0, lastTotal = 0;
        exporter.SetProgress([&](uint64_t done, uint64_t total) {
            EXPECT_GT(done, lastDone);
            lastDone = done;
            lastTotal = total;
        });
        const std::string path = dir.Path(name + ".png");
        std::string error;
        ASSERT_TRUE(exporter.Write(renderer, c.zoom, path, &error)) << error;
        EXPECT_EQ(lastDone, lastTotal) << "the progress ends at its total";
        EXPECT_EQ(ColourType(path), c.colourType);
        const QImage png = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
        std::vector<uint32_t> decoded;
        for (int y = 0; y < png.height(); ++y)
            for (int x = 0; x < png.width(); ++x) decoded.push_back(png.pixel(x, y) & 0xFFFFFF);
        EXPECT_TRUE(decoded == DrawWhole(renderer, c.zoom));
    }
}

} // namespace
