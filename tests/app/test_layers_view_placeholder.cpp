// The Maps page's map view: it shows the map or the layer selected last, at zoom 1 from its
// top-left corner onto black, names it in a caption line, and repaints on the page's notices.
// The expected pictures are worked out here from the tile picture's 8-bit pixels and palette.
#include "app/layers_view_placeholder.h"
#include "app/main_view_map.h"
#include "display/display_dx.h"
#include "display/offscreen_host_window.h"
#include "display/picture.h"
#include "foundation/file_watch_list.h"
#include "foundation/recording_message_service.h"
#include "history/workspace_history.h"
#include "mapeditor/layer_snapshot_history.h"
#include "mapeditor/map_brush.h"
#include "mapeditor/map_field.h"
#include "mapeditor/map_layer.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_selection.h"
#include "mapeditor/tile_map.h"
#include "mapeditor/tile_map_registry.h"
#include "mapeditor/tile_set.h"
#include "mapeditor/tile_set_registry.h"
#include "tests/app/map_editor_state.h"
#include "tests/app/paint_counter.h"
#include "tests/support/temp_dir_helpers.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A page that never waits on a dialog: every one is cancelled.
class CQuietMapPage : public CMainViewMap
{
protected:
    bool RunDialog(QDialog&) override { return false; }
};

// One layer placed in the expected picture: its cells at (x, y) pixels.
struct Placement
{
    std::string layer;
    int x;
    int y;
};

class LayersViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EmptyMapEditorState();
        ASSERT_TRUE(display.attach(&window));
        page = std::make_unique<CQuietMapPage>();
        page->resize(1000, 600); // the map view gets 440 x 600
        page->show();
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(page->ImportTiles(TestDataPath("tiles/tiles128.pcx").c_str()));
    }
    void TearDown() override
    {
        GetWorkspaceHistory().RemoveAll();
        page.reset();
        QCoreApplication::sendPostedEvents();
        EmptyMapEditorState();
    }

    CLayersViewPlaceholder& View() const
    {
        return *static_cast<CLayersViewPlaceholder*>(page->GetPane(CMainViewMap::kLayersView));
    }

    // A layer of width x height blocks whose cell (c, l) is block pick(c, l) of the tile picture
    // (-1: empty).
    CMapLayer* MakeLayer(const std::string& name, int width, int height, const std::function<int(int, int)>& pick)
    {
        CMapLayer* layer = page->CreateNewLayer(name, LayerSize{width, height});
        if (!layer) return nullptr;
        for (int l = 0; l < height; ++l)
            for (int c = 0; c < width; ++c) {
                const int block = pick(c, l);
                if (block >= 0) layer->SetCell(c, l, CMapCell::Block(0, uint32_t(block % 16 * 8), uint32_t(block / 16 * 8)));
            }
        return layer;
    }

    // What the view should show in a width x height area: black, then each placed layer's blocks
    // from the tile picture, black pixels letting through what lies under them.
    static QImage Expected(int width, int height, const std::vector<Placement>& placements)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::black);
        const sdm_cPicture picture = GetTileSet(0)->getPicture();
        for (const Placement& p : placements) {
            const CMapLayer* layer = FindMapLayer(p.layer.c_str());
            for (int l = 0; l < layer->GetHeight(); ++l)
                for (int c = 0; c < layer->GetWidth(); ++c) {
                    const CMapCell cell = layer->GetCell(c, l);
                    if (cell.IsEmpty()) continue;
                    for (int j = 0; j < 8; ++j)
                        for (int i = 0; i < 8; ++i) {
                            const int x = p.x + c * 8 + i, y = p.y + l * 8 + j;
                            const uint32_t colour =
                                picture.palette[picture.pixels[(int(cell.SourceY()) + j) * picture.pitch + int(cell.SourceX()) + i]];
                            if ((colour & 0xFFFFFF) == 0 || x >= width || y >= height) continue;
                            image.setPixel(x, y, qRgb(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)));
                        }
                }
        }
        return image;
    }

    // The pane as it paints itself now.
    QImage Shown() const { return View().grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Rows above this one hold the caption line.
    int BelowCaption() const { return QFontMetrics(View().font()).height() + 2; }

    // Compares the pane below the caption with the expected picture.
    void ExpectShows(const std::vector<Placement>& placements, const std::string& what) const
    {
        const QImage shown = Shown();
        ASSERT_EQ(View().size(), shown.size()) << what;
        const QImage expected = Expected(shown.width(), shown.height(), placements);
        int mismatches = 0;
        for (int y = BelowCaption(); y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != expected.pixel(x, y) && ++mismatches <= 5)
                    ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << std::hex << shown.pixel(x, y)
                                  << ", expected " << expected.pixel(x, y);
        EXPECT_EQ(0, mismatches) << what;
    }

    CRecordingMessageService messages;
    CScopedMessageService scopedMessages{&messages};
    CFileWatchList watchList;
    CScopedFileWatchList scopedWatchList{&watchList};
    sdm_cOffscreenHostWindow window{sdm_sRect{0, 0, 64, 64}};
    sdm_cDisplayDx display{2, nullptr, false};
    std::unique_ptr<CQuietMapPage> page;
};

TEST_F(LayersViewTest, ItShowsWhatWasSelectedLastAndNamesIt)
{
    // Every block has a black last column and line, so stacked layers show through each other.
    ASSERT_NE(nullptr, MakeLayer("Ground", 12, 8, [](int c, int l) { return (c + 3 * l) % 40; }));
    ASSERT_NE(nullptr, MakeLayer("Hidden", 4, 4, [](int, int) { return 200; }));
    ASSERT_NE(nullptr, MakeLayer("Top", 5, 3, [](int c, int l) { return c == l ? -1 : 100 + c + 16 * l; }));
    CTileMap* world = page->CreateNewMap(std::string("World"));
    ASSERT_NE(nullptr, world);
    ASSERT_GE(world->GetField(0)->AddEntry(true, 0, 16, "Ground"), 0);
    ASSERT_GE(world->GetField(0)->AddEntry(false, 8, 16, "Hidden"), 0);      // not visible: not drawn
    ASSERT_GE(world->GetField(0)->AddEntry(true, 0, 0, "NoSuchLayer"), 0);  // names nothing: skipped
    auto* upper = new CMapField;
    ASSERT_TRUE(world->AppendField(upper, true));
    ASSERT_GE(upper->AddEntry(true, 20, 36, "Top"), 0); // a later field lies over the earlier ones

    const int top = FindMapLayerIndex("Top");
    const std::vector<Placement> worldPicture = {{"Ground", 0, 16}, {"Top", 20, 36}};
    struct Step
    {
        const char* what;
        std::function<void()> select;
        QString caption;
        std::vector<Placement> picture;
    };
    const Step steps[] = {
        {"map", [&] { page->SelectMap(0); }, "Map : World", worldPicture},
        {"layer alone", [&] { page->SelectLayer(top); }, "Layer : Top", {{"Top", 0, 0}}},
        {"map again", [&] { page->SelectMap(0); }, "Map : World", worldPicture},
        {"no layer", [&] { page->SelectLayer(7); }, "Map and Layers view", {}},
        {"no map", [&] { page->SelectMap(-1); }, "Map and Layers view", {}},
        {"a layer wider and taller than the pane", [&] {
             ASSERT_NE(nullptr, MakeLayer("Big", 70, 90, [](int c, int l) { return (c * 7 + l) % 256; }));
         }, "Layer : Big", {{"Big", 0, 0}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.select();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(step.caption, View().Caption());
        ExpectShows(step.picture, step.what);
    }
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(LayersViewTest, TheCaptionLineIsWhiteOnBlackAtTheTopLeft)
{
    const QImage shown = Shown();
    // Nothing is shown: only the caption's letters are not black, and only in the caption line.
    bool bright = false;
    for (int y = 0; y < BelowCaption() && !bright; ++y)
        for (int x = 0; x < shown.width() && !bright; ++x) bright = qGray(shown.pixel(x, y)) > 200;
    EXPECT_TRUE(bright);
    EXPECT_EQ(qRgb(0, 0, 0), shown.pixel(0, 0));
}

TEST_F(LayersViewTest, EveryNoticeOfThePageRepaintsIt)
{
    ASSERT_NE(nullptr, MakeLayer("Ground", 2, 2, [](int, int) { return 1; }));
    ASSERT_NE(nullptr, page->CreateNewMap(std::string("World")));
    ASSERT_GE(g_currentMap->GetField(0)->AddEntry(true, 0, 0, "Ground"), 0);
    CPaintCounter counter;
    View().installEventFilter(&counter);
    const CStringBuf names[2] = {CStringBuf("Ground"), CStringBuf("Floor")};
    struct Case
    {
        const char* what;
        std::function<void()> notice;
    };
    const Case cases[] = {
        {"layer changed", [&] { page->NotifyLayerChanged(0); }},
        {"layer selected", [&] { page->SelectLayer(0); }},
        {"map selected", [&] { page->SelectMap(0); }},
        {"entry selected", [&] { page->SelectEntry(0, 0); }},
        {"tile size changed", [&] { page->SetTileSize(16); }},
        {"layer renamed", [&] { page->NotifyLayerName(0, names); }},
        {"map renamed", [&] { page->NotifyMapName(0, names); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QCoreApplication::processEvents();
        counter.paints = 0;
        c.notice();
        // The notice arrives, then the repaint it asked for.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_GE(counter.paints, 1);
    }
}

TEST_F(LayersViewTest, ANewStrokeShowsAtTheNextPaint)
{
    CMapLayer* ground = MakeLayer("Ground", 4, 4, [](int, int) { return -1; });
    ASSERT_NE(nullptr, ground);
    page->SelectLayer(0);
    ExpectShows({{"Ground", 0, 0}}, "empty layer");
    ASSERT_TRUE(ground->SetCell(2, 3, CMapCell::Block(0, 40, 8)));
    page->NotifyLayerChanged(0);
    QCoreApplication::sendPostedEvents();
    ExpectShows({{"Ground", 0, 0}}, "one block painted");
    EXPECT_NE(Expected(32, 32, {}), Expected(32, 32, {{"Ground", 0, 0}})); // the block is not black
}

TEST_F(LayersViewTest, WithoutADisplayThePaneStaysBlackAndSilent)
{
    ASSERT_NE(nullptr, MakeLayer("Ground", 6, 6, [](int c, int) { return c; }));
    page->SelectLayer(0);
    display.releaseDevice();
    ExpectShows({}, "no display");
    EXPECT_EQ("Layer : Ground", View().Caption());
    EXPECT_TRUE(messages.Messages().empty());
}

} // namespace
