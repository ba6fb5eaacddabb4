// qmtool render beside Tiled's tmxrasterizer, each run as a process on the same generated map in the
// same run: wall time, peak memory (RSS) and PNG size. The map is written twice by this benchmark, as
// a workspace and as a TMX file of the same cells with the tile picture as a PNG, black transparent.
// Run:
//   build/bench/map_render_bench --benchmark_counters_tabular=true
// and, for the largest map the workspace allows (8192 x 8192 blocks, 65536 x 65536 pixels; minutes
// and a few GB of scratch, so only on request):
//   QM_BENCH_HUGE=1 build/bench/map_render_bench --benchmark_filter=Huge --benchmark_counters_tabular=true
//
//  - BM_Render/<blocks>/<layers>: qmtool render; BM_TmxRasterizer/<blocks>/<layers>: tmxrasterizer;
//  - BM_Deflate*: one band of the 512-block map's indexed scanlines compressed by zlib and by
//    libdeflate at the same levels and by ISA-L's igzip at its levels (0 to 3; the PNG writer uses
//    its level 1), beside memcpy of the same bytes.
#include "bench/support/bench_support.h"
#include "display/display_dx.h"
#include "display/offscreen_host_window.h"
#include "foundation/file_watch_list.h"
#include "mapeditor/map_band_renderer.h"
#include "mapeditor/map_field.h"
#include "mapeditor/map_layer.h"
#include "mapeditor/map_page_logic.h"
#include "mapeditor/map_png_export.h"
#include "mapeditor/map_renderer.h"
#include "mapeditor/tile_map.h"
#include "mapeditor/tile_map_registry.h"
#include "mapeditor/tile_set.h"
#include "mapeditor/tile_set_import.h"
#include "mapeditor/tile_set_registry.h"
#include "workspace/quillmere_doc.h"

#include <benchmark/benchmark.h>
#include <isa-l/igzip_lib.h>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>
#ifdef QM_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace {

// Generates tile maps, saves them to disk and times external renderers on them, then compares
// deflate libraries on pixels of one such map. Env sets up the shared display, page and document
// on first use, and MapFor has MakeMap build each map once, so that later benchmarks reuse its
// files. ReportRuns starts a renderer through RunProcess for each iteration and reports the time
// and memory measured for that process. BandScanlines renders a single band inside this process
// and keeps it, so the deflate benchmarks all compress the same bytes.
constexpr int kTileSheetColumns = 32; // landscape.pcx: 256 x 128 pixels, 32 x 16 blocks

// The display pictures load for, the page that holds the layers and the document that saves them.
struct Environment
{
    // The order of these members matters: scopedWatchList takes the address of watchList and doc
    // that of page, so each is constructed after the object it is given and destroyed before it.
    sdm_cOffscreenHostWindow window{sdm_sRect{0, 0, 64, 64}};
    sdm_cDisplayDx display{2, nullptr, false};
    CFileWatchList watchList;
    CScopedFileWatchList scopedWatchList{&watchList};
    CMapPageLogic page;
    CQuillmereDoc doc{&page};
    std::string tilesPath;
    bool ready = false;

    Environment()
    {
        tilesPath = BenchScratchPath("landscape.pcx");
        std::filesystem::copy_file(BenchDataPath("tiles/landscape.pcx"), tilesPath,
                                   std::filesystem::copy_options::overwrite_existing);
        // The chain stops at the first failure, and its order is needed: WriteTilesPng reads tile
        // set 0, which the import has to load first. While ready is false the render benchmarks
        // skip themselves.
        ready = display.attach(&window) && ImportTileSetFiles({tilesPath}, nullptr) && GetTileSetCount() == 1 &&
                WriteTilesPng(BenchScratchPath("landscape.png"));
        if (!ready) std::fprintf(stderr, "cannot load %s\n", tilesPath.c_str());
    }

    // The tile picture as the PNG the TMX file names, from the pixels the editor loaded.
    static bool WriteTilesPng(const std::string& path)
    {
        CTileSet* tiles = GetTileSet(0);
        const auto* bits = static_cast<const uint8_t*>(tiles->drawBegin());
        if (!bits) return false;
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = tiles->getWidth();
        image.height = tiles->getHeight();
        image.format = PNG_FORMAT_BGRA;
        std::vector<uint8_t> bgra(size_t(image.width) * image.height * 4);
        // Rows are copied one by one because the surface's pitch may be larger than a packed PNG
        // row, 256 * 4 = 1024 bytes here.
        for (unsigned y = 0; y < image.height; ++y)
            std::memcpy(&bgra[size_t(y) * image.width * 4], bits + size_t(y) * tiles->getPitch(), image.width * 4);
        tiles->drawEnd();
        // Byte 3 of a BGRA pixel is alpha. The PNG is made fully opaque, as the TMX file itself
        // declares black transparent through its trans attribute.
        for (size_t i = 3; i < bgra.size(); i += 4) bgra[i] = 0xFF;
        return png_image_write_to_file(&image, path.c_str(), 0, bgra.data(), 0, nullptr) != 0;
    }
};

Environment& Env()
{
    // Constructed on the first call, so a run whose filter selects none of these benchmarks does
    // not pay for the display and the import.
    static Environment environment;
    return environment;
}

// A generated map: layers of blocks x blocks cells from the tile picture, the first full and the
// others sparse (three cells in four empty), some mirrored, each layer offset a few pixels from the
// last; written as a workspace and as a TMX file.
struct GeneratedMap
{
    std::string workspace, tmx;
    uint64_t cellBytes = 0;
};

// One linear congruential step modulo 2^32 on the caller's seed. The low 8 bits, which repeat
// after short periods, are dropped, leaving a 24-bit number.
uint32_t Next(uint32_t& seed) { return (seed = seed * 1103515245u + 12345u) >> 8; }

void WriteTmxLayer(std::ofstream& tmx, const CMapLayer& layer, int index, int offset)
{
    const int32_t side = layer.GetWidth();
    tmx << " <layer id=\"" << index + 1 << "\" name=\"L" << index << "\" width=\"" << side << "\" height=\"" << side
        << "\" offsetx=\"" << offset << "\" offsety=\"" << offset << "\">\n  <data encoding=\"base64\">";
    std::vector<uint8_t> gids(size_t(side) * side * 4);
    size_t at = 0;
    for (int32_t l = 0; l < side; ++l)
        for (int32_t c = 0; c < side; ++c, at += 4) {
            const CMapCell cell = layer.GetLine(l)[c];
            // TMX uses 0 for an empty cell and numbers the tiles from firstgid, here 1, along the
            // rows of the sheet: source (16, 8) gives 1 + 1 * 32 + 2 = 35. Bit 31 flips
            // horizontally and bit 30 vertically, so the same tile mirrored in X is 0x80000023.
            uint32_t gid = 0;
            if (!cell.IsEmpty())
                gid = (1 + cell.SourceY() / 8 * kTileSheetColumns + cell.SourceX() / 8) | (cell.MirrorX() ? 0x80000000u : 0) |
                      (cell.MirrorY() ? 0x40000000u : 0);
            // The format wants little-endian numbers; shifting yields them whatever the byte order
            // of the host.
            for (int b = 0; b < 4; ++b) gids[at + b] = uint8_t(gid >> (8 * b));
        }
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve(gids.size() / 3 * 4 + 4);
    for (size_t i = 0; i < gids.size(); i += 3) {
        // Three bytes make 24 bits, so four digits of 6 bits. In the last group absent bytes count
        // as zero and their digits become '=': a 512 x 512 layer has 1,048,576 bytes, which leaves
        // one byte over and ends in two '='.
        const uint32_t v = uint32_t(gids[i]) << 16 | (i + 1 < gids.size() ? gids[i + 1] << 8 : 0) |
                           (i + 2 < gids.size() ? gids[i + 2] : 0);
        text += kDigits[v >> 18];
        text += kDigits[(v >> 12) & 63];
        text += i + 1 < gids.size() ? kDigits[(v >> 6) & 63] : '=';
        text += i + 2 < gids.size() ? kDigits[v & 63] : '=';
    }
    tmx << text << "</data>\n </layer>\n";
}

// Builds the map in Env's shared page and saves it from there. If a layer or the save fails the
// result is empty, which callers recognise by its empty paths.
GeneratedMap MakeMap(int32_t blocks, int layers, bool withTmx)
{
    Environment& env = Env();
    env.page.ResetMapEditor();
    ImportTileSetFiles({env.tilesPath}, nullptr);
    GeneratedMap made;
    const std::string name = std::to_string(blocks) + "x" + std::to_string(layers);
    made.workspace = BenchScratchPath("map" + name + ".qmws");
    made.tmx = BenchScratchPath("map" + name + ".tmx");
    CTileMap* map = env.page.CreateNewMap("World");
    std::ofstream tmx;
    if (withTmx) {
        tmx.open(made.tmx);
        // The image is named without a directory, so it is looked for beside the TMX file, where
        // Env wrote landscape.png.
        tmx << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" "
               "renderorder=\"right-down\" width=\""
            << blocks << "\" height=\"" << blocks << "\" tilewidth=\"8\" tileheight=\"8\" infinite=\"0\">\n"
            << " <tileset firstgid=\"1\" name=\"landscape\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"512\" "
               "columns=\"32\">\n  <image source=\"landscape.png\" trans=\"000000\" width=\"256\" height=\"128\"/>\n </tileset>\n";
    }
    // The seed depends on the size alone, so a given size has the same cells in every run.
    uint32_t seed = uint32_t(blocks);
    for (int k = 0; k < layers; ++k) {
        CMapLayer* layer = env.page.CreateNewLayer("L" + std::to_string(k), LayerSize{blocks, blocks});
        if (!layer) return {};
        for (int32_t l = 0; l < blocks; ++l) {
            CMapCell* line = layer->GetLine(l);
            for (int32_t c = 0; c < blocks; ++c) {
                // One number decides the whole cell: bits 0 to 4 the column, 5 to 8 the row, 10
                // and 11 the mirroring, 12 and 13 whether a layer after the first leaves it empty.
                // For 512 blocks the first number is 9215242: column 10 and row 8, so source (80,
                // 64), mirrored both ways. Bits 12 and 13 hold 1, but the first layer ignores them
                // and keeps the block.
                const uint32_t r = Next(seed);
                CMapCell cell = CMapCell::Block(0, (r % 32) * 8, ((r >> 5) % 16) * 8);
                if (r & (1u << 10)) cell.ToggleMirrorX();
                if (r & (1u << 11)) cell.ToggleMirrorY();
                if (k > 0 && (r >> 12) % 4 != 0) cell = CMapCell::Empty();
                line[c] = cell;
            }
        }
        layer->MarkAllDirty();
        map->GetField(0)->AddEntry(true, 0, 0, layer->GetName());
        if (withTmx) WriteTmxLayer(tmx, *layer, k, 0);
        made.cellBytes += uint64_t(blocks) * blocks * sizeof(CMapCell);
    }
    // The stream is flushed and closed by its destructor on return, before a renderer is started
    // on the file.
    if (withTmx) tmx << "</map>\n";
    if (!env.doc.OnSaveDocument(made.workspace.c_str())) return {};
    return made;
}

struct ProcessRun
{
    bool ok = false;
    double seconds = 0;
    double peakMegabytes = 0;
};

// Runs args as a process, its output thrown away, measuring its wall time and peak memory.
ProcessRun RunProcess(const std::vector<std::string>& args)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        // Lets a Qt program start without a display. It is set after the fork, so this process
        // keeps its own environment.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // The pointers refer to the child's copy of args, which lives until execvp replaces the
        // process. The list has to end with a null pointer.
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit skips the exit handlers and the stdio buffers
        // inherited from the parent, and the nonzero status leaves ok false.
        _exit(127);
    }
    ProcessRun run;
    int status = 0;
    rusage usage{};
    // wait4 returns the resource usage of this one child together with its status. A failed fork
    // or wait gives the default run, whose ok is false.
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Linux reports ru_maxrss in kilobytes: 204800 becomes 200 MB.
    run.peakMegabytes = double(usage.ru_maxrss) / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

const GeneratedMap& MapFor(int32_t blocks, int layers, bool withTmx)
{
    // The key is size and layer count only, so the first call for a pair settles whether a TMX
    // file is written. References into a std::map stay valid as other maps are added. A failed map
    // is stored too and is not tried again.
    static std::map<std::pair<int32_t, int>, GeneratedMap> made;
    auto key = std::make_pair(blocks, layers);
    if (!made.count(key)) made[key] = MakeMap(blocks, layers, withTmx);
    return made[key];
}

void ReportRuns(benchmark::State& state, const std::vector<std::string>& args, const std::string& output,
                uint64_t cellBytes)
{
    ProcessRun last;
    for (auto _ : state) {
        // Removing the old picture first means that the size reported below belongs to the last
        // run.
        std::filesystem::remove(output);
        last = RunProcess(args);
        if (!last.ok) return state.SkipWithError(("failed: " + args[0]).c_str());
        // Only the time of the process counts, not the removal above. This needs UseManualTime at
        // registration.
        state.SetIterationTime(last.seconds);
    }
    state.counters["peak_MB"] = last.peakMegabytes;
    state.counters["png_MB"] = double(std::filesystem::file_size(output)) / 1048576.0;
    // The 512-block map with 4 layers has 512 * 512 * 8 * 4 bytes = 8 MB of cells, so a peak of 50
    // MB would be reported as 42. Passing 0 leaves the counter out.
    if (cellBytes) state.counters["beyond_cells_MB"] = last.peakMegabytes - double(cellBytes) / 1048576.0;
}

void BM_Render(benchmark::State& state)
{
    if (!Env().ready) return state.SkipWithError("no display");
    const GeneratedMap& map = MapFor(int32_t(state.range(0)), int(state.range(1)), true);
    if (map.workspace.empty()) return state.SkipWithError("cannot make the map");
    const std::string out = BenchScratchPath("qmtool.png");
    ReportRuns(state, {QM_QMTOOL_PATH, "render", map.workspace, "--map", "World", "--no-progress", "-o", out}, out,
               map.cellBytes);
}

void BM_TmxRasterizer(benchmark::State& state)
{
    if (!Env().ready) return state.SkipWithError("no display");
    const GeneratedMap& map = MapFor(int32_t(state.range(0)), int(state.range(1)), true);
    if (map.tmx.empty()) return state.SkipWithError("cannot make the map");
    const std::string out = BenchScratchPath("tmxrasterizer.png");
    // Given as a bare name, so execvp searches PATH for it.
    ReportRuns(state, {"tmxrasterizer", map.tmx, out}, out, 0);
}

void BM_RenderHuge(benchmark::State& state)
{
    // Tested before anything is built, because the single layer registered for this benchmark
    // alone holds 8192 * 8192 * 8 bytes = 512 MB of cells.
    if (!std::getenv("QM_BENCH_HUGE")) return state.SkipWithError("runs with QM_BENCH_HUGE=1 only");
    if (!Env().ready) return state.SkipWithError("no display");
    const GeneratedMap& map = MapFor(8192, int(state.range(0)), false);
    if (map.workspace.empty()) return state.SkipWithError("cannot make the map");
    const std::string out = BenchScratchPath("huge.png");
    ReportRuns(state, {QM_QMTOOL_PATH, "render", map.workspace, "--map", "World", "--no-progress", "-o", out}, out,
               map.cellBytes);
}

// ---- deflate libraries on one band of indexed scanlines ------------------------------------------

const std::vector<uint8_t>& BandScanlines()
{
    static std::vector<uint8_t> raw;
    // Filled once and then shared. Without a display, or without a palette further down, it stays
    // empty, and the compressing benchmarks skip on that.
    if (!raw.empty() || !Env().ready) return raw;
    MapFor(512, 4, true);
    CMapRenderer renderer;
    renderer.ShowMap(FindTileMap("World"));
    CMapBandRenderer bands(renderer, 1.0f);
    bool counted = false;
    const std::vector<uint32_t> palette = CMapPngExport().ChoosePalette(bands, &counted);
    if (palette.empty()) return raw;
    std::string error;
    bands.Render(
        [&](const CMapBandRenderer::Band& band) {
            for (uint32_t r = 0; r < band.rows; ++r) {
                // Each PNG row begins with its filter type, 0 for none, so a row of 4096 pixels
                // takes 4097 bytes.
                raw.push_back(0);
                // A colour's index is its position in the palette, found by binary search, so the
                // palette must be in ascending order and contain the colour. The pitch counts
                // pixels, not bytes.
                for (uint32_t x = 0; x < band.width; ++x)
                    raw.push_back(uint8_t(std::lower_bound(palette.begin(), palette.end(), band.pixels[r * band.pitch + x]) -
                                          palette.begin()));
            }
            return false; // one band is enough
        },
        &error);
    return raw;
}

void ReportDeflate(benchmark::State& state, size_t rawBytes, size_t packedBytes)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rawBytes));
    // Packed size as a percentage of the input: 250 bytes from 1000 give 25, and lower is better.
    // The rate above counts input bytes, so levels can be compared directly.
    state.counters["ratio_pct"] = 100.0 * double(packedBytes) / double(rawBytes);
}

void BM_DeflateZlib(benchmark::State& state)
{
    const std::vector<uint8_t>& raw = BandScanlines();
    if (raw.empty()) return state.SkipWithError("no band");
    std::vector<uint8_t> out(compressBound(uLong(raw.size())));
    uLongf packed = 0;
    for (auto _ : state) {
        // compress2 reads the capacity from packed and overwrites it with the packed size, so it
        // must be set again before each call.
        packed = uLongf(out.size());
        compress2(out.data(), &packed, raw.data(), uLong(raw.size()), int(state.range(0)));
    }
    ReportDeflate(state, raw.size(), packed);
}

#ifdef QM_HAVE_LIBDEFLATE
void BM_DeflateLibdeflate(benchmark::State& state)
{
    const std::vector<uint8_t>& raw = BandScanlines();
    if (raw.empty()) return state.SkipWithError("no band");
    // A compressor is tied to one level and is allocated outside the loop, so only the compression
    // is timed.
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(int(state.range(0)));
    std::vector<uint8_t> out(libdeflate_zlib_compress_bound(compressor, raw.size()));
    size_t packed = 0;
    for (auto _ : state) packed = libdeflate_zlib_compress(compressor, raw.data(), raw.size(), out.data(), out.size());
    libdeflate_free_compressor(compressor);
    ReportDeflate(state, raw.size(), packed);
}
BENCHMARK(BM_DeflateLibdeflate)->DenseRange(1, 6)->Unit(benchmark::kMillisecond);
#endif

void BM_DeflateIsal(benchmark::State& state)
{
    const std::vector<uint8_t>& raw = BandScanlines();
    if (raw.empty()) return state.SkipWithError("no band");
    // A stateless call must fit its whole output into this one buffer, so there is room for data
    // that does not shrink: 1,000,000 bytes get 1,126,024.
    std::vector<uint8_t> out(raw.size() + raw.size() / 8 + 1024);
    std::vector<uint8_t> levelBuffer(ISAL_DEF_LVL3_DEFAULT);
    size_t packed = 0;
    for (auto _ : state) {
        isal_zstream z;
        // The stream is set up anew each time, as a call advances its pointers and counts;
        // total_out then covers one run. The output is plain deflate, without the zlib header and
        // checksum the other two libraries write.
        isal_deflate_stateless_init(&z);
        z.level = uint32_t(state.range(0));
        // Levels 2 and 3 share the buffer sized for level 3; levels 0 and 1 are given none.
        z.level_buf = state.range(0) > 1 ? levelBuffer.data() : nullptr;
        z.level_buf_size = state.range(0) > 1 ? uint32_t(levelBuffer.size()) : 0;
        // All the input is handed over in this call, so the stream can be finished with it.
        z.end_of_stream = 1;
        z.next_in = const_cast<uint8_t*>(raw.data());
        z.avail_in = uint32_t(raw.size());
        z.next_out = out.data();
        z.avail_out = uint32_t(out.size());
        if (isal_deflate_stateless(&z) != COMP_OK) return state.SkipWithError("igzip failed");
        packed = z.total_out;
    }
    ReportDeflate(state, raw.size(), packed);
}
BENCHMARK(BM_DeflateIsal)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_Deflate_MemcpyReference(benchmark::State& state) { MemcpyReference(state, BandScanlines().size()); }

// Each map's two renders side by side; the larger map once (tmxrasterizer takes a minute or more).
BENCHMARK(BM_Render)->Args({512, 4})->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
// Same arguments as the render before it, so MapFor returns the map already made and both tools
// read the same cells.
BENCHMARK(BM_TmxRasterizer)->Args({512, 4})->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render)->Args({2048, 2})->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TmxRasterizer)->Args({2048, 2})->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
// The argument is the number of layers; the size is fixed in the function.
BENCHMARK(BM_RenderHuge)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeflateZlib)->DenseRange(1, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Deflate_MemcpyReference)->Unit(benchmark::kMillisecond);

} // namespace
