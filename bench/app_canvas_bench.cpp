// The Maps page's canvases driven through the real widgets: the page with its panes, a display bound
// to a host window, mouse, key and wheel events sent to the panes and the repaints they ask for,
// which draw into the canvas's viewport, present it and put it on the widget. Every figure is taken
// with the map view's client area (the pane less its two scroll bars) at 1920 x 1080 and at
// 3840 x 2160 pixels (screen:1080, screen:2160), beside MemcpyOfScreen of that screen (memcpy of
// width x height x 4 bytes) measured in the same run. Every layer is 1024 x 1024 blocks of 8 x 8
// pixels, full of cells, showing blocks of a 1024 x 1024 8-bit tile picture (the committed
// 256 x 256 tile sheet repeated 4 x 4, written once as a PCX file into the scratch folder and
// imported by the page). Run:
//   QT_QPA_PLATFORM=offscreen build/bench/app_canvas_bench --benchmark_counters_tabular=true
// (the benchmark picks the offscreen platform itself when QT_QPA_PLATFORM is not set); add
// --benchmark_repetitions=5 --benchmark_report_aggregates_only=true on a shared machine. CPU time is
// the whole process's: large blends and copies are cut into bands for the process's threads, and
// Qt hands work of its own to its threads. The time that counts is the wall time (Time).
//
//  - StrokeMoveAndRepaint/layers:N: one mouse move with the left button held and a 4 x 4-block brush
//    current, which stamps the brush over existing cells of the active layer, then the repaint the
//    move asks for (the brush preview's old and new places and the stamped cells: drawn, presented
//    and put on the widget). A new place each time, all within one stroke that is recorded when the
//    button is let go after the run. N = 1: the layer shown alone; N = 8: the eight-layer map with
//    the bottom layer active. Goal at 3840 x 2160 with eight layers: under 1 ms;
//  - Repaint/zoom:Z: repaint() of the map view showing the map of eight visible layers, scrolled
//    into the layers' middle, pointer away (no brush preview or cursor frame), at zoom 1 and 0.25.
//    Goal: at most 3 x MemcpyOfScreen;
//  - RepaintClientArea/zoom:100: the same repaint limited to the client area, which leaves out the
//    pane's two scroll bars (Qt repaints them whole, as children, whenever the whole pane is
//    repainted, in its style's own code: at 3840 x 2160 about 1 ms for the two in Fusion on this
//    machine, most of it the vertical bar's gradient fills, which Qt hands to its threads);
//  - ScrollStep/zoom:Z: one key press that scrolls the map view by one step (one block on screen),
//    right and left in turn, and what it asks for: Qt moves the pixels the pane shows by the step
//    (most of the time: a memmove of the screen in its backing store), the canvas draws the strip
//    that came into view and what it draws in place (the title and the edges), and the horizontal
//    scroll bar repaints around its slider's ends and middle, at zoom 1 and 0.25. Goal: at most
//    1.5 x MemcpyOfScreen;
//  - WheelZoomIn/from:Z: one wheel step forward over the middle of the map view (the page routes it
//    to the canvas, which doubles its zoom around the pointer) plus the repaint, from zoom 0.25 and
//    from zoom 1, on the eight-layer map, with everything the zoomed view shows already drawn once.
//    The zoom is put back outside the timing;
//  - FirstWheelStep/from:Z: the same step to a zoom never shown: before each step (not timed) every
//    cached picture is let go (the layers' and the stacked map's, as in a session that just
//    started) and the view is painted at the zoom it starts from. Goal at 3840 x 2160: under 50 ms.
//    20 steps, since a few are too noisy to compare;
//  - CaptureBrushByDrag: a left press at the picture's top-left corner in the current tiles view,
//    a move to its bottom-right corner and the release, which makes the brush of the 128 x 128
//    blocks of the whole 1024 x 1024 picture (the repaint the release asks for is not timed);
//  - CaptureBrushFill: the capture function alone (the brush filled from the whole picture);
//    both beside MemcpyOfPicture (memcpy of the picture's 1024 x 1024 8-bit pixels).
//
// The display's window covers the map view alone and, as the editor's view does, keeps the front only
// where no child covers it (nowhere here), so that a present costs one copy of the canvas (or of the
// part repainted) into the front; the editor's window also holds the rest of the page, whose pixels
// the display copies at every whole present as well.
#include "bench/support/bench_support.h"

#include "app/maps/current_tiles_view.h"
#include "app/maps/layers_view.h"
#include "app/maps/main_view_map.h"
#include "display/display_dx.h"
#include "display/host_window.h"
#include "display/pcx_file.h"
#include "history/workspace_history.h"
#include "mapeditor/layer_tile_pool.h"
#include "mapeditor/map_brush.h"
#include "mapeditor/map_field.h"
#include "mapeditor/map_layer.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_selection.h"
#include "mapeditor/tile_map.h"
#include "mapeditor/tile_set.h"
#include "tests/app/maps/answering_map_page.h"
#include "tests/app/maps/map_editor_state.h"
#include "tests/support/service_scope_helpers.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The client areas measured, by their height (the benchmarks' first argument).
QSize ScreenSize(int64_t height) { return height == 2160 ? QSize(3840, 2160) : QSize(1920, 1080); }
size_t ScreenBytes(int64_t height) { return size_t(ScreenSize(height).width()) * size_t(ScreenSize(height).height()) * 4; }
constexpr int kPictureSide = 1024;
constexpr size_t kPictureBytes = size_t(kPictureSide) * kPictureSide;
constexpr int kLayerSide = 1024; // blocks
constexpr int kLayerCount = 8;

// The window the display draws for, as the editor's view is: a client rectangle on the screen and
// the front image kept where the window shows it itself. The map view covers this window's client
// area whole, as the pages cover the editor's view, so after the first front nothing is copied.
class CKeptFrontWindow : public sdm_cHostWindow
{
public:
    sdm_sRect ClientRectOnScreen() const override { return m_client; }
    void ShowMinimizedNoActivate() override {}
    bool Move(int x, int y, int width, int height, bool) override
    {
        m_client = sdm_sRect{x, y, x + width, y + height};
        return true;
    }
    void PaintFrontPart(const QImage& front, const sdm_sRect&) override { PaintFront(front); }
    void PaintFront(const QImage& front) override
    {
        if (m_front.size() != front.size() || m_front.format() != front.format()) m_front = front.copy();
    }
    void SetClientRect(const sdm_sRect& client) { m_client = client; }

private:
    sdm_sRect m_client{0, 0, 1, 1};
    QImage m_front;
};

// One line of pixels as PCX run-length data.
void AppendEncodedLine(std::vector<uint8_t>& out, const uint8_t* line, size_t size)
{
    for (size_t i = 0; i < size;) {
        size_t run = 1;
        while (i + run < size && line[i + run] == line[i] && run < 63) ++run;
        if (run > 1 || line[i] >= 0xC0) out.push_back(uint8_t(0xC0 + run));
        out.push_back(line[i]);
        i += run;
    }
}

// The committed 256 x 256 tile sheet repeated 4 x 4 times as a 1024 x 1024 8-bit PCX file in the
// scratch folder (its header and palette kept); "" when the sheet cannot be read.
std::string MakeTilePicture()
{
    const std::vector<uint8_t> sheet = ReadBenchFile(BenchDataPath("tiles/tiles256.pcx"));
    sdm_cPcxFile tiles;
    if (sheet.size() < 128 + 769 || tiles.decode(sheet.data(), sheet.size()) != 0 || tiles.getWidth() != 256 ||
        tiles.getHeight() != 256)
        return "";
    std::vector<uint8_t> file(sheet.begin(), sheet.begin() + 128);
    file[8] = file[10] = (kPictureSide - 1) & 0xFF; // xmax, ymax
    file[9] = file[11] = (kPictureSide - 1) >> 8;
    file[66] = kPictureSide & 0xFF; // bytes per line
    file[67] = kPictureSide >> 8;
    std::vector<uint8_t> line(kPictureSide);
    for (int y = 0; y < kPictureSide; ++y) {
        const uint8_t* row = tiles.getData() + size_t(y % 256) * tiles.getScanLineBytes();
        for (int x = 0; x < kPictureSide; x += 256) std::memcpy(line.data() + x, row, 256);
        AppendEncodedLine(file, line.data(), line.size());
    }
    file.push_back(12);
    file.insert(file.end(), sheet.end() - 768, sheet.end());
    const std::string path = BenchScratchPath("tiles1024.pcx");
    return WriteBenchFile(path, file) ? path : "";
}

// Cells picked pseudo-randomly among the picture's 128 x 128 blocks, some mirrored; one in
// emptyEvery left empty (0: none), so that the layers above show the ones below through them.
void FillLayer(CMapLayer& layer, uint32_t seed, uint32_t emptyEvery)
{
    for (int32_t l = 0; l < layer.GetHeight(); ++l) {
        CMapCell* cells = layer.GetLine(l);
        for (int32_t c = 0; c < layer.GetWidth(); ++c) {
            seed = seed * 1103515245u + 12345u;
            const uint32_t r = seed >> 8;
            CMapCell cell = CMapCell::Block(0, (r % 128) * 8, ((r >> 7) % 128) * 8);
            if (r & (1u << 14)) cell.ToggleMirrorX();
            if (emptyEvery && (r >> 15) % emptyEvery == 0) cell = CMapCell::Empty();
            cells[c] = cell;
        }
    }
    layer.MarkAllDirty();
}

void Flush() { QCoreApplication::processEvents(); }

// The Maps page set up once for the whole run: the tile picture imported, eight layers entered in
// the map "World" (the first, full of cells, at the bottom and active), the map view's client area
// 1920 x 1080 and the display's window over it.
class CCanvasBench : protected CTestServices
{
public:
    CCanvasBench()
    {
        error = SetUp();
        ready = error.empty();
    }
    ~CCanvasBench()
    {
        GetWorkspaceHistory().RemoveAll();
        page.reset();
        Flush();
        EmptyMapEditorState();
    }

    // What went wrong, or "".
    std::string SetUp()
    {
        EmptyMapEditorState();
        GetWorkspaceHistory().RemoveAll();
        page = std::make_unique<CAnsweringMapPage>();
        SetScreen(1080);
        page->show();
        Flush();
        // Tile pictures are kept in the display's format, so it is attached before the import.
        if (!display.attach(&window)) return "the display cannot attach to the window";

        const std::string picture = MakeTilePicture();
        if (picture.empty()) return "cannot write the tile picture";
        if (!page->ImportTiles(picture.c_str()))
            return "cannot import the tile picture" +
                   (messages.Messages().empty() ? std::string() : ": " + messages.Messages().back().text);
        Flush();
        CTileMap* world = page->CreateNewMap(std::string("World"));
        if (!world) return "cannot create the map";
        for (int k = 0; k < kLayerCount; ++k) {
            const std::string name = "Layer" + std::to_string(k);
            CMapLayer* layer = page->CreateNewLayer(name, LayerSize{kLayerSide, kLayerSide});
            if (!layer) return "cannot create the layers";
            FillLayer(*layer, 17u + uint32_t(k), k == 0 ? 0u : 2u);
            if (world->GetField(0)->AddEntry(true, 0, 0, name.c_str()) < 0) return "cannot enter the layers";
        }
        if (!world->SetActiveEntry(0, 0)) return "cannot make the bottom layer active";
        ShowMap();
        if (Map().ViewRect().size() != ScreenSize(1080)) return "the map view has the wrong size";
        Flush();
        return "";
    }

    // The map view's client area becomes the screen of that height, and the display's window covers
    // it (the pane less its bars, which the layers' extent shows).
    void SetScreen(int64_t height)
    {
        const QSize size = ScreenSize(height);
        if (screen == height) return;
        screen = height;
        // The map view takes the page's right-hand part; the page is made as wide as gives it a
        // client area of the wanted size beside its scroll bars.
        const int bar = page->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, page.get());
        const int paneWidth = size.width() + bar, paneHeight = size.height() + bar;
        int pageWidth = paneWidth;
        while (pageWidth < 8 * paneWidth &&
               CMainViewMap::PercentRect(QSize(pageWidth, paneHeight), 56, 0, 44, 100).width() != paneWidth)
            ++pageWidth;
        page->resize(pageWidth, paneHeight);
        Flush();
        const QPoint corner = Map().mapToGlobal(QPoint(0, 0));
        window.SetClientRect(sdm_sRect{corner.x(), corner.y(), corner.x() + size.width(), corner.y() + size.height()});
    }

    CLayersView& Map() const { return *static_cast<CLayersView*>(page->GetPane(CMainViewMap::kLayersView)); }
    CCurrentTilesView& Tiles() const
    {
        return *static_cast<CCurrentTilesView*>(page->GetPane(CMainViewMap::kCurrentTilesView));
    }

    void ShowMap()
    {
        page->SelectMap(0);
        Flush();
    }
    void ShowLayerAlone(int index)
    {
        page->SelectLayer(index);
        Flush();
    }
    // Zoom, scroll position into the middle of the layers, pointer away from the view, painted once
    // so that the tiles in view are in the layers' caches.
    void Prepare(float zoom)
    {
        Map().SetZoom(zoom);
        // On a whole step, where scrolling leaves the view.
        const int step = Map().Step();
        Map().HorizontalBar()->setValue(Map().HorizontalBar()->maximum() / 2 / step * step);
        Map().VerticalBar()->setValue(Map().VerticalBar()->maximum() / 2 / step * step);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&Map(), &leave);
        Flush();
        Map().repaint();
    }

    static void Mouse(QWidget& view, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(at), QPointF(view.mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    }
    static void Wheel(QWidget& view, QPoint at, int delta)
    {
        QWheelEvent event(QPointF(at), QPointF(view.mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view, &event);
    }

    bool ready = false;
    std::string error;
    int64_t screen = 0;
    CKeptFrontWindow window;
    sdm_cDisplayDx display{2, nullptr, false};
    std::unique_ptr<CAnsweringMapPage> page;
};

std::unique_ptr<CCanvasBench> g_bench;

// The page set up, its map view at the screen the benchmark's first argument names.
CCanvasBench* Bench(benchmark::State& state)
{
    if (!g_bench) g_bench = std::make_unique<CCanvasBench>();
    if (!g_bench->ready) {
        state.SkipWithError(g_bench->error.c_str());
        return nullptr;
    }
    g_bench->SetScreen(state.range(0));
    // Measured with the scroll bars shown, as they are at zoom 1 (the layers are wider than any
    // screen there; zoomed out they may fit, and the bars then leave the client area a little larger).
    g_bench->Map().SetZoom(1.0f);
    if (g_bench->Map().ViewRect().size() != ScreenSize(state.range(0))) {
        state.SkipWithError("the map view has the wrong size");
        return nullptr;
    }
    return g_bench.get();
}

void SetScreenBytes(benchmark::State& state)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ScreenBytes(state.range(0))));
}

// Every cached picture is let go: the layers' and the stacked map's, and the spare tiles.
void DropEveryCache()
{
    const size_t budget = CLayerTilePool::Instance().GetBudget();
    CLayerTilePool::Instance().SetBudget(0);
    CLayerTilePool::Instance().SetBudget(budget);
    CLayerTilePool::Instance().DropSpares();
}

// ---- references -------------------------------------------------------------------------------------

void BM_MemcpyOfScreen(benchmark::State& state) { MemcpyReference(state, ScreenBytes(state.range(0))); }
void BM_MemcpyOfPicture(benchmark::State& state) { MemcpyReference(state, kPictureBytes); }

// ---- a stamp of a 4x4 brush and the repaint ----------------------------------------------------------

void BM_StrokeMoveAndRepaint(benchmark::State& state)
{
    CCanvasBench* bench = Bench(state);
    if (!bench) return;
    CLayersView& view = bench->Map();
    if (state.range(1) == 1) {
        bench->ShowLayerAlone(FindMapLayerIndex("Layer0"));
    } else {
        bench->ShowMap();
    }
    bench->Prepare(1.0f);
    g_brushGrip = kBrushGripTopLeft;
    SelectBrush(0);
    g_currentBrush->FillFromTileSet(g_currentTileSet, 64, 64, 96, 96); // 4 x 4 blocks
    // The places the brush goes to: a grid of 32-pixel squares below the title, row after row.
    const QSize screen = ScreenSize(state.range(0));
    const int kColumns = (screen.width() - 64) / 32, kRows = (screen.height() - 96) / 32;
    auto place = [&](int64_t i) {
        return QPoint(32 + 32 * int(i % kColumns) + 5, 64 + 32 * int((i / kColumns) % kRows) + 5);
    };
    CCanvasBench::Mouse(view, QEvent::MouseMove, place(0), Qt::NoButton, Qt::NoButton);
    CCanvasBench::Mouse(view, QEvent::MouseButtonPress, place(0), Qt::LeftButton, Qt::LeftButton);
    view.repaint();
    int64_t i = 1;
    Flush();
    for (auto _ : state) {
        CCanvasBench::Mouse(view, QEvent::MouseMove, place(i++), Qt::NoButton, Qt::LeftButton);
        Flush(); // the repaint the move asked for
    }
    CCanvasBench::Mouse(view, QEvent::MouseButtonRelease, place(i), Qt::LeftButton, Qt::NoButton);
    Flush();
    // The first move stamped the brush's top-left cell under the pointer (top-left grip, zoom 1).
    const QPoint at = view.GetScrollPosition() + place(1);
    if (FindMapLayer("Layer0")->GetCell(at.x() / 8, at.y() / 8) != g_currentBrush->GetCell(0, 0))
        state.SkipWithError("the move did not stamp the brush");
    SetScreenBytes(state);
    SelectBrush(-1);
}

// ---- full repaints of eight layers -------------------------------------------------------------------

void BM_Repaint(benchmark::State& state)
{
    CCanvasBench* bench = Bench(state);
    if (!bench) return;
    bench->ShowMap();
    bench->Prepare(float(state.range(1)) / 100.0f);
    CLayersView& view = bench->Map();
    for (auto _ : state) view.repaint();
    SetScreenBytes(state);
}

// The same without the pane's scroll bars, which Qt repaints with the pane whenever the whole pane is.
void BM_RepaintClientArea(benchmark::State& state)
{
    CCanvasBench* bench = Bench(state);
    if (!bench) return;
    bench->ShowMap();
    bench->Prepare(float(state.range(1)) / 100.0f);
    CLayersView& view = bench->Map();
    for (auto _ : state) view.repaint(view.ViewRect());
    SetScreenBytes(state);
}

// ---- one scroll step ----------------------------------------------------------------------------------

void BM_ScrollStep(benchmark::State& state)
{
    CCanvasBench* bench = Bench(state);
    if (!bench) return;
    bench->ShowMap();
    bench->Prepare(float(state.range(1)) / 100.0f);
    CLayersView& view = bench->Map();
    if (view.GetScrollLimit().x() == 0) {
        state.SkipWithError("the map fits the view: nothing to scroll");
        return;
    }
    const int before = view.GetScrollPosition().x();
    bool right = true;
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, right ? Qt::Key_Right : Qt::Key_Left, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &press);
        Flush(); // the repaint the scroll asked for
        right = !right;
    }
    if (view.GetScrollPosition().x() != before + (right ? 0 : view.Step()))
        state.SkipWithError("the keys did not scroll by one step");
    SetScreenBytes(state);
}

// ---- one wheel step -----------------------------------------------------------------------------------

// The map shown at the zoom state.range(1) / 100, the pointer in the middle of the screen
// state.range(0) names (a wheel zoom keeps the point under the pointer in place).
struct CWheelStart
{
    CLayersView& view;
    float from;
    QPoint middle, scroll;

    CWheelStart(CCanvasBench& bench, const benchmark::State& state)
        : view(bench.Map()), from(float(state.range(1)) / 100.0f)
    {
        bench.ShowMap();
        const QSize screen = ScreenSize(state.range(0));
        middle = QPoint(screen.width() / 2, screen.height() / 2);
        QCursor::setPos(view.mapToGlobal(middle));
        bench.Prepare(from);
        scroll = view.GetScrollPosition();
    }
    // One wheel step forward over the middle and the repaint it asks for; whether it doubled the zoom.
    bool StepIn() const
    {
        CCanvasBench::Wheel(view, middle, 120);
        view.repaint();
        return view.GetZoom() == from * 2.0f;
    }
    // Back to the starting zoom and scroll position, not yet repainted.
    void Back() const
    {
        view.SetZoom(from);
        view.HorizontalBar()->setValue(scroll.x());
        view.VerticalBar()->setValue(scroll.y());
    }
};

void BM_WheelZoomIn(benchmark::State& state)
{
    CCanvasBench* bench = Bench(state);
    if (!bench) return;
    const CWheelStart start(*bench, state);
    auto back = [&] {
        start.Back();
        start.view.repaint();
    };
    // Once untimed: the stacked map then holds the pieces the zoomed view shows, as it does once
    // the user has been there (their first drawing is FirstWheelStep's figure).
    start.StepIn();
    back();
    bool zoomed = true;
    for (auto _ : state) {
        const bool in = start.StepIn();
        state.PauseTiming();
        zoomed = zoomed && in;
        back();
        state.ResumeTiming();
    }
    if (!zoomed) state.SkipWithError("the wheel did not zoom in");
    SetScreenBytes(state);
}

void BM_FirstWheelStep(benchmark::State& state)
{
    CCanvasBench* bench = Bench(state);
    if (!bench) return;
    const CWheelStart start(*bench, state);
    bool zoomed = true;
    for (auto _ : state) {
        state.PauseTiming();
        start.Back();
        DropEveryCache();
        start.view.repaint();
        state.ResumeTiming();
        zoomed = start.StepIn() && zoomed;
    }
    start.view.SetZoom(start.from);
    if (!zoomed) state.SkipWithError("the wheel did not zoom in");
    SetScreenBytes(state);
}

// ---- capturing a brush from the whole picture ----------------------------------------------------------

void BM_CaptureBrushByDrag(benchmark::State& state)
{
    CCanvasBench* bench = Bench(state);
    if (!bench) return;
    CCurrentTilesView& tiles = bench->Tiles();
    tiles.SetZoom(1.0f);
    tiles.HorizontalBar()->setValue(0);
    tiles.VerticalBar()->setValue(0);
    const QPoint from(1, 1), to(kPictureSide - 1, kPictureSide - 1);
    bool captured = true;
    for (auto _ : state) {
        CCanvasBench::Mouse(tiles, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        CCanvasBench::Mouse(tiles, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        CCanvasBench::Mouse(tiles, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        CCanvasBench::Mouse(tiles, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        state.PauseTiming();
        captured = captured && g_currentBrush && g_currentBrush->GetWidth() == kPictureSide / 8 &&
                   g_currentBrush->GetHeight() == kPictureSide / 8;
        Flush(); // the repaint the capture asked for
        state.ResumeTiming();
    }
    if (!captured) state.SkipWithError("the drag did not capture the whole picture");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPictureBytes));
    SelectBrush(-1);
}

void BM_CaptureBrushFill(benchmark::State& state)
{
    if (!Bench(state)) return;
    SelectBrush(0);
    for (auto _ : state) {
        g_currentBrush->FillFromTileSet(g_currentTileSet, 0, 0, kPictureSide, kPictureSide);
        benchmark::DoNotOptimize(g_currentBrush->GetLines());
    }
    if (g_currentBrush->GetWidth() != kPictureSide / 8) state.SkipWithError("the brush is not the whole picture");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPictureBytes));
    SelectBrush(-1);
}

// Every figure at both screens, the smaller first, each screen's memcpy reference beside them.
void Screens(benchmark::internal::Benchmark* b, const char* name, std::vector<int64_t> values)
{
    b->ArgNames({"screen", name});
    for (int64_t screen : {1080, 2160})
        for (int64_t value : values) b->Args({screen, value});
    b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
}

BENCHMARK(BM_MemcpyOfScreen)->ArgName("screen")->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_StrokeMoveAndRepaint)->Apply([](auto* b) { Screens(b, "layers", {1, 8}); });
BENCHMARK(BM_Repaint)->Apply([](auto* b) { Screens(b, "zoom%", {100, 25}); });
BENCHMARK(BM_RepaintClientArea)->Apply([](auto* b) { Screens(b, "zoom%", {100}); });
BENCHMARK(BM_ScrollStep)->Apply([](auto* b) { Screens(b, "zoom%", {100, 25}); });
BENCHMARK(BM_WheelZoomIn)->Apply([](auto* b) { Screens(b, "from%", {25, 100}); });
BENCHMARK(BM_FirstWheelStep)->Apply([](auto* b) { Screens(b, "from%", {25, 100}); })->Iterations(20);
BENCHMARK(BM_MemcpyOfPicture)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_CaptureBrushByDrag)->Arg(1080)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_CaptureBrushFill)->Arg(1080)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

// Widgets need an application object, which the page must not outlive.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_bench.reset();
    return 0;
}
