// The whole editor can be grabbed to a picture: the main window offscreen with real tile pictures
// imported, a painted layer and a map, grabbed to a PNG in the build tree. (The README's picture is
// made by test_editor_maps_screenshot.cpp.)
#include "tests/app/editor_fixture.h"

#include "mapeditor/map_field.h"
#include "mapeditor/map_layer.h"
#include "mapeditor/tile_map.h"
#include "mapeditor/tile_set_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QSet>

namespace {

using EditorScreenshotTest = EditorFixture;

TEST_F(EditorScreenshotTest, TheEditorWithAPaintedMapIsGrabbedToAPicture)
{
    ASSERT_TRUE(page->ImportTiles(TestDataPath("tiles/tiles128.pcx").c_str()));
    ASSERT_EQ(GetTileSetCount(), 1);

    // A layer painted with the first blocks of the tile picture, in diagonal bands.
    CMapLayer* ground = page->CreateNewLayer("Ground", LayerSize{48, 32});
    ASSERT_NE(ground, nullptr);
    for (int32_t line = 0; line < ground->GetHeight(); ++line)
        for (int32_t column = 0; column < ground->GetWidth(); ++column) {
            const uint32_t block = uint32_t((column + line) / 3 % 16);
            ASSERT_TRUE(ground->SetCell(column, line, CMapCell::Block(0, block % 16 * 8, block / 16 * 8)));
        }
    CTileMap* world = page->CreateNewMap("World");
    ASSERT_NE(world, nullptr);
    ASSERT_GE(world->GetField(0)->AddEntry(true, 0, 0, "Ground"), 0);
    ASSERT_TRUE(world->SetActiveEntry(0, 0));
    page->SelectLayer(0);
    page->SelectTileSet(0);

    frame->resize(1024, 640);
    QCoreApplication::processEvents();
    const QPixmap shot = frame->grab();
    ASSERT_EQ(shot.size(), QSize(1024, 640));

    const QString directory = QStringLiteral(QM_BINARY_DIR "/docs");
    ASSERT_TRUE(QDir().mkpath(directory));
    const QString file = directory + QStringLiteral("/quillmere-editor.png");
    ASSERT_TRUE(shot.save(file, "PNG"));
    const QImage reread(file);
    EXPECT_EQ(reread.size(), QSize(1024, 640));
    // Not a blank picture: the window shows more than one colour.
    const QImage small = reread.scaled(64, 40);
    QSet<QRgb> colours;
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x) colours.insert(small.pixel(x, y));
    EXPECT_GT(colours.size(), 4);
}

} // namespace
