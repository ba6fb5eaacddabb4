#include "tests/exporters/tiled_comparison.h"

#include "tests/exporters/tmx_file.h"
#include "tests/support/tool_run_helpers.h"

#include <gtest/gtest.h>

namespace {

// Where Tiled's rendering differs from the editor's: inside the map's area, Tiled's pixels laid on
// black against the editor's; outside it (Tiled widens its picture for offset layers, which the
// editor cuts at the map's edges) any pixel drawn beyond every visible layer.
struct Comparison
{
    int differentInside = 0, strayOutside = 0;
};

bool InsideVisibleLayer(const TmxFile& tmx, int x, int y)
{
    for (const TmxFile::Layer& l : tmx.layers)
        if (l.visible && x >= l.offsetX && x < l.offsetX + 8 * l.width && y >= l.offsetY && y < l.offsetY + 8 * l.height)
            return true;
    return false;
}

Comparison Compare(const QImage& tiled, const QImage& editor, const TmxFile& tmx)
{
    Comparison c;
    const int left = tmx.LeftMargin(), top = tmx.TopMargin();
    for (int y = 0; y < tiled.height(); ++y)
        for (int x = 0; x < tiled.width(); ++x) {
            const QRgb pixel = tiled.pixel(x, y);
            const int mapX = x - left, mapY = y - top;
            if (editor.valid(mapX, mapY)) {
                // Tiled draws tiles opaque or not at all at scale 1; anything else is a difference.
                const bool drawn = qAlpha(pixel) == 255, blank = qAlpha(pixel) == 0;
                const QRgb onBlack = drawn ? (pixel & 0xFFFFFF) : 0;
                c.differentInside += (!drawn && !blank) || onBlack != (editor.pixel(mapX, mapY) & 0xFFFFFF);
            } else {
                c.strayOutside += qAlpha(pixel) != 0 && !InsideVisibleLayer(tmx, mapX, mapY);
            }
        }
    return c;
}

int CountNonBlack(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += (image.pixel(x, y) & 0xFFFFFF) != 0;
    return count;
}

} // namespace

QImage EditorRendering(const std::string& workspacePath, const std::string& map, const std::string& png)
{
    const ToolRun run = RunQmTool({"render", workspacePath, "--map", map, "-o", png});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
}

void ExpectTiledDrawsAsTheEditor(const std::string& tmxPath, const std::string& workspacePath, const std::string& map,
                                 const std::string& scratch)
{
    TmxFile tmx;
    ASSERT_TRUE(tmx.Read(tmxPath));
    for (const TmxFile::Layer& l : tmx.layers) {
        EXPECT_EQ(l.width, tmx.width) << l.name;
        EXPECT_EQ(l.height, tmx.height) << l.name;
        EXPECT_EQ(l.cells.size(), size_t(tmx.width * tmx.height)) << l.name;
    }
    const QImage tiled = RenderWithTiled(tmxPath, scratch + "/tiled.png");
    ASSERT_FALSE(tiled.isNull());
    const QImage editor = EditorRendering(workspacePath, map, scratch + "/editor.png");
    ASSERT_EQ(editor.width(), 8 * tmx.width);
    ASSERT_EQ(editor.height(), 8 * tmx.height);
    ASSERT_GT(CountNonBlack(editor), 0);
    ASSERT_GE(tiled.width(), tmx.LeftMargin() + editor.width());
    ASSERT_GE(tiled.height(), tmx.TopMargin() + editor.height());
    const Comparison c = Compare(tiled, editor, tmx);
    EXPECT_EQ(c.differentInside, 0);
    EXPECT_EQ(c.strayOutside, 0);
}
