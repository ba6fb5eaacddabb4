/*
 * Checks the helpers that benchmarks lean on: the scratch directory, whole-file reading and
 * writing, pictures made by ImageMagick, and the reference benchmarks. The file and picture tests
 * call the helpers directly and look at what lands on disk. The reference tests go through
 * RunAsBenchmark, which runs a body under the real benchmark runner and boils the outcome down to
 * a Reported. Where ImageMagick is absent, the picture tests skip as a whole, while the reference
 * test drops only the cases that need it.
 */
#include "bench/support/bench_scratch_dir.h"
#include "bench/support/bench_support.h"
#include "tests/support/temp_dir_helpers.h"

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool HaveImageMagick() { return access("/usr/bin/convert", X_OK) == 0; }

// Bytes ImageMagick decodes from the file at `path` to raw RGBA; -1 when it cannot read it.
long DecodedByImageMagick(const std::string& path)
{
    // The rgba:- output is four bytes per pixel with no header, so a 16 x 16 picture counts 16 *
    // 16 * 4 = 1024 bytes.
    const std::string command = "/usr/bin/convert '" + path + "' rgba:- 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    long count = 0;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) count += long(n);
    // The exit status decides: a convert that fails after writing part of the picture gives -1,
    // not the partial count.
    return pclose(pipe) == 0 ? count : -1;
}

// What the benchmark runner reported for one benchmark.
struct Reported
{
    // Starts as true so that a probe that did not yield exactly one run counts as failed.
    bool error = true;
    std::string message;
    double bytesPerIteration = 0;
};

// Keeps the runs in memory for RunAsBenchmark instead of printing them.
class CRunCollector : public benchmark::BenchmarkReporter
{
public:
    // Returning false here would make the runner stop before any benchmark ran.
    bool ReportContext(const Context&) override { return true; }
    // Appends, because the runner may report in several calls.
    void ReportRuns(const std::vector<Run>& runs) override { m_runs.insert(m_runs.end(), runs.begin(), runs.end()); }
    std::vector<Run> m_runs;
};

// Runs `body` as a benchmark of a fixed number of iterations, as a benchmark executable would.
Reported RunAsBenchmark(const std::function<void(benchmark::State&)>& body)
{
    constexpr int kIterations = 3;
    // The registry is shared by the whole process, so it is emptied before and after; a leftover
    // probe would run too and spoil the count of one run.
    benchmark::ClearRegisteredBenchmarks();
    // The lambda holds its own copy of the body. Fixing the iterations keeps the runner from
    // choosing a number, which the division below relies on.
    benchmark::RegisterBenchmark("probe", [body](benchmark::State& state) { body(state); })->Iterations(kIterations);
    CRunCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector, "probe");
    benchmark::ClearRegisteredBenchmarks();
    Reported reported;
    if (collector.m_runs.size() != 1) return reported;
    const benchmark::BenchmarkReporter::Run& run = collector.m_runs.front();
    reported.error = run.error_occurred;
    reported.message = run.error_message;
    const auto bytes = run.counters.find("bytes_per_second"); // a rate over the CPU time
    // Undoes the rate: 3 iterations of 4096 bytes in t seconds are reported as 12288 / t, and
    // times t / 3 that is 4096 again.
    if (bytes != run.counters.end()) reported.bytesPerIteration = bytes->second.value * run.cpu_accumulated_time / kIterations;
    return reported;
}

TEST(BenchScratchDir, IsPrivateAndGoesWithEverythingInIt)
{
    std::string path;
    {
        // Both directories are alive at once, so a shared name would show up below.
        CBenchScratchDir dir;
        CBenchScratchDir other;
        path = dir.Path();
        ASSERT_TRUE(fs::is_directory(path));
        EXPECT_NE(other.Path(), path);
        EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_all);
        // The parent is checked only on machines where /dev/shm can be written.
        if (access("/dev/shm", W_OK) == 0) {
            EXPECT_EQ(fs::path(path).parent_path(), "/dev/shm");
        }
        fs::create_directories(path + "/inner/deeper");
        ASSERT_TRUE(WriteBenchFile(path + "/inner/deeper/file.bin", "bytes"));
        ASSERT_TRUE(WriteBenchFile(path + "/top.bin", "bytes"));
    }
    // The closing brace above ran the destructor, which had to remove nested folders and files,
    // not just an empty directory.
    EXPECT_FALSE(fs::exists(path));
}

TEST(BenchFiles, ReadBackWholeWhatWasWritten)
{
    // The length 11 is needed because the text begins with a zero byte; it covers the ten
    // characters and the literal's closing zero. The last entry is 3 MiB.
    const std::vector<std::string> contents = {
        std::string(),
        std::string("\0\xFF\n\r\x1A rest", 11), // bytes a text mode or a C string would change or cut
        std::string(3 << 20, 'q'),
    };
    const std::string path = BenchScratchPath("round_trip.bin");
    for (const std::string& bytes : contents) {
        ASSERT_TRUE(WriteBenchFile(path, bytes));
        const std::vector<uint8_t> read = ReadBenchFile(path);
        EXPECT_EQ(std::string(read.begin(), read.end()), bytes);
    }
}

TEST(BenchFiles, FailuresAreReportedNotHidden)
{
    EXPECT_FALSE(WriteBenchFile(BenchScratchPath("no such folder/file.bin"), "bytes"));
    EXPECT_FALSE(fs::exists(BenchScratchPath("no such folder")));
    // Failure reads as an empty vector, the same result as for an empty file, so callers cannot
    // tell the two apart.
    EXPECT_TRUE(ReadBenchFile(BenchScratchPath("never written.bin")).empty());
    EXPECT_TRUE(ReadBenchFile(BenchScratchDir()).empty()); // a folder is no file
}

TEST(BenchFiles, FixturesAreFoundUnderTheTestData)
{
    EXPECT_FALSE(ReadBenchFile(BenchDataPath("tiles/tiles256.pcx")).empty());
}

TEST(ImageMagickPicture, IsNamedByItsFormatSoImageMagickReadsItBack)
{
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    struct Case
    {
        const char* name;
        const char* options;
        const char* fileName;
    };
    // The expected extension is the format prefix of the options in lower case, not the case's
    // name: "bmp8" with BMP3: becomes bmp8.bmp3.
    const Case cases[] = {
        {"tga_rle", "-compress RLE TGA:", "tga_rle.tga"}, // a variant's name is no format ImageMagick knows
        {"png", "PNG24:", "png.png24"},
        {"bmp8", "-colors 256 -compress none BMP3:", "bmp8.bmp3"},
        {"pict8", "-colors 256 PICT:", "pict8.pict"},
    };
    constexpr int kSide = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = ImageMagickPicture(c.name, c.options, kSide);
        EXPECT_EQ(path, BenchScratchPath(c.fileName));
        EXPECT_EQ(DecodedByImageMagick(path), kSide * kSide * 4);
    }
}

TEST(ImageMagickPicture, IsMadeOnceAndNotLeftHalfMadeOnFailure)
{
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    const std::string path = ImageMagickPicture("once", "GIF:", 8);
    ASSERT_FALSE(path.empty());
    // Marker bytes replace the picture, so a second call that made it again would be noticed by
    // their loss.
    ASSERT_TRUE(WriteBenchFile(path, "kept"));
    EXPECT_EQ(ImageMagickPicture("once", "GIF:", 8), path);
    const std::vector<uint8_t> kept = ReadBenchFile(path);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "kept");

    // A failed conversion returns an empty path and must leave no file, which a later call could
    // take for a finished picture.
    EXPECT_EQ(ImageMagickPicture("broken", "-no-such-option PNG:", 8), "");
    EXPECT_FALSE(fs::exists(BenchScratchPath("broken.png")));
}

TEST(BenchReferences, ReportTheirBytesOrTheirFailure)
{
    const bool imageMagick = HaveImageMagick();
    CTestTempDir temp;
    const std::string awkwardPath = temp.Path("it's a \"picture\" $(false).gif"); // nothing in it may reach the shell
    if (imageMagick) fs::copy_file(ImageMagickPicture("reference", "GIF:", 8), awkwardPath);
    // The bodies below capture this buffer and the paths by reference, so they must run before
    // this test returns.
    const std::vector<uint8_t> source(5000, 1);

    struct Case
    {
        const char* what;
        bool needsImageMagick;
        std::function<void(benchmark::State&)> body;
        const char* error; // "" when it must run
        double bytesPerIteration; // 0: not reported (or not checked)
    };
    // The case with an empty path needs no ImageMagick, since the error comes from the missing
    // picture itself.
    const Case cases[] = {
        {"memcpy", false, [](benchmark::State& s) { MemcpyReference(s, 4096); }, "", 4096},
        {"memcpy into three buffers", false, [](benchmark::State& s) { MemcpyReference(s, 4096, 3); }, "", 3 * 4096},
        {"memcpy into fresh memory", false, [&](benchmark::State& s) { MemcpyIntoFreshBufferReference(s, source.data(), source.size()); }, "", 5000},
        {"ImageMagick, awkward path", true, [&](benchmark::State& s) { ImageMagickDecodeReference(s, awkwardPath); }, "", 0},
        {"ImageMagick, read options", true, [&](benchmark::State& s) { ImageMagickDecodeReference(s, awkwardPath, "-density 96"); }, "", 0},
        {"ImageMagick, missing file", true, [&](benchmark::State& s) { ImageMagickDecodeReference(s, temp.Path("missing.gif")); }, "convert failed", 0},
        {"ImageMagick, no picture made", false, [](benchmark::State& s) { ImageMagickDecodeReference(s, ""); }, "ImageMagick is needed to make the picture", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsImageMagick && !imageMagick) continue;
        const Reported reported = RunAsBenchmark(c.body);
        // An empty expected message means the run must succeed, so one field drives both checks.
        EXPECT_EQ(reported.error, *c.error != '\0');
        EXPECT_EQ(reported.message, c.error);
        if (c.bytesPerIteration) {
            // The figure went through a floating-point rate and back, hence a tolerance of one
            // part in a million.
            EXPECT_NEAR(reported.bytesPerIteration, c.bytesPerIteration, c.bytesPerIteration * 1e-6);
        }
    }
}

} // namespace
