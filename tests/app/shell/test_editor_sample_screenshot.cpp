// Produces the README's first picture: the editor offscreen at 1280 x 800 just after it opened the
// sample workspace (samples/sample.qmws, from a copy) the way a start with a file does, on the Maps
// page showing the sample's map. The test fails when the sample does not open completely and
// quietly, or when its map does not show. The picture is written to
// <build directory>/docs/editor-sample.png.
//
// To regenerate docs/editor-sample.png:
//   cmake --build <build directory> --target app_tests
//   (cd <build directory> && ctest -R EditorSampleScreenshotTest)
//   cp <build directory>/docs/editor-sample.png docs/editor-sample.png
#include "tests/app/editor_fixture.h"

#include "mapeditor/tile_map_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>

#include <filesystem>

namespace {

class EditorSampleScreenshotTest : public EditorFixture
{
};

TEST_F(EditorSampleScreenshotTest, TheSampleOpensOnItsMap)
{
    for (const auto& entry : std::filesystem::directory_iterator(QM_SOURCE_DIR "/samples"))
        std::filesystem::copy_file(entry.path(), temp.Path(entry.path().filename().string()));
    const QString sample = QString::fromStdString(temp.Path("sample.qmws"));
    frame->resize(1280, 800);
    ASSERT_TRUE(frame->ProcessShellCommand({QStringLiteral("quillmere"), sample}));
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_EQ(doc.GetTitle(), "sample");
    ASSERT_EQ(GetTileMapCount(), 1);
    QCoreApplication::processEvents();

    const QPixmap shot = frame->grab();
    ASSERT_EQ(QSize(1280, 800), shot.size());
    const QString directory = QStringLiteral(QM_BINARY_DIR "/docs");
    ASSERT_TRUE(QDir().mkpath(directory));
    ASSERT_TRUE(shot.save(directory + QStringLiteral("/editor-sample.png"), "PNG"));

    // The map view shows the painted map: most of its pixels are lit.
    const QImage picture = shot.toImage().convertToFormat(QImage::Format_RGB32);
    QWidget* view = page->GetPane(CMainViewMap::kLayersView);
    const QRect area = QRect(view->mapTo(frame.get(), QPoint(0, 0)), view->size()) & QRect(0, 0, 48 * 8, 32 * 8)
                           .translated(view->mapTo(frame.get(), QPoint(0, 0)));
    ASSERT_GT(area.width() * area.height(), 10000);
    int lit = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) lit += picture.pixel(x, y) != qRgb(0, 0, 0);
    EXPECT_GT(lit, area.width() * area.height() * 9 / 10);
}

} // namespace
