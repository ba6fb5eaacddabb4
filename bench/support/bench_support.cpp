/*
 * Times reference work for the benchmarks and makes, reads and writes the files they use. The
 * reference loops set their byte totals after the loop, from the iterations that ran.
 * ImageMagickPicture keeps its pictures in the process-wide scratch folder, which the first call
 * to BenchScratchDir creates, and returns an empty path on failure, which
 * ImageMagickDecodeReference turns into a skipped benchmark.
 */
#include "bench/support/bench_support.h"

#include "bench/support/bench_scratch_dir.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

const char* const kConvert = "/usr/bin/convert";

// `text` as one word of a shell command, whatever it holds.
std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so each quote in the text closes the word, adds
    // an escaped quote and opens it again: a'b becomes 'a'\''b'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The file name extension of the format that ends `options` ("-compress RLE TGA:" gives "tga"), so
// that ImageMagick reads the file back with the coder that wrote it: it picks its coder by the
// extension, and a variant's own name ("tga_rle") is none it knows.
std::string ExtensionOfFormat(const std::string& options)
{
    if (options.empty() || options.back() != ':') return std::string();
    const size_t start = options.find_last_of(' ') + 1; // npos + 1 is 0: the options are the format alone
    // The length leaves out the final colon: in "-compress RLE TGA:" start is 14 and the size 18,
    // so 3 characters, "TGA", are taken.
    std::string extension = options.substr(start, options.size() - 1 - start);
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

} // namespace

void MemcpyReference(benchmark::State& state, size_t bytes, int destinations)
{
    const std::vector<uint8_t> source(bytes, 0x5A);
    std::vector<std::vector<uint8_t>> targets(static_cast<size_t>(destinations), std::vector<uint8_t>(bytes));
    for (auto _ : state)
        for (std::vector<uint8_t>& target : targets) {
            std::memcpy(target.data(), source.data(), bytes);
            // These two calls make the copied bytes count as used; without them the compiler could
            // drop the copy and the loop would time nothing.
            benchmark::DoNotOptimize(target.data());
            benchmark::ClobberMemory();
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes) * destinations);
}

void MemcpyIntoFreshBufferReference(benchmark::State& state, const void* source, size_t bytes)
{
    for (auto _ : state) {
        void* target = std::malloc(bytes);
        if (!target) {
            state.SkipWithError("out of memory");
            break;
        }
        std::memcpy(target, source, bytes);
        benchmark::DoNotOptimize(target);
        benchmark::ClobberMemory();
        std::free(target);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void ImageMagickDecodeReference(benchmark::State& state, const std::string& path, const std::string& readOptions,
                                int64_t bytesPerIteration)
{
    if (path.empty()) return state.SkipWithError("ImageMagick is needed to make the picture");
    std::string command = std::string(kConvert) + " ";
    // The options stay unquoted so that the shell splits them into separate arguments; only the
    // path is quoted.
    if (!readOptions.empty()) command += readOptions + " ";
    command += ShellQuoted(path) + " rgba:- > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) return state.SkipWithError("convert failed");
    if (bytesPerIteration) state.SetBytesProcessed(int64_t(state.iterations()) * bytesPerIteration);
}

std::string ImageMagickPicture(const std::string& name, const std::string& options, int side)
{
    const std::string path = BenchScratchPath(name + "." + ExtensionOfFormat(options));
    std::error_code ignored;
    // An existing file is returned whatever options and side it was made with, so pictures that
    // differ need different names or formats.
    if (std::filesystem::exists(path, ignored)) return path;
    const std::string size = std::to_string(side) + "x" + std::to_string(side) + "!";
    // The "!" in the size forces an exact square, as the sample itself is not square. The options
    // join the path without a space because "TGA:" and the file name must form one argument.
    const std::string command = std::string(kConvert) + " rose: -resize " + size + " " + options + ShellQuoted(path) + " 2>/dev/null";
    if (std::system(command.c_str()) == 0) return path;
    std::filesystem::remove(path, ignored); // no half-written picture for the next benchmark to find
    return std::string();
}

std::string BenchDataPath(const std::string& relative) { return std::string(QM_TEST_DATA_DIR) + "/" + relative; }

std::vector<uint8_t> ReadBenchFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return bytes; // a folder reads as nothing, not as a throw
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    uint8_t block[1 << 16];
    for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) bytes.insert(bytes.end(), block, block + n);
    // fread returns 0 at the end of the file and on an error alike. Only ferror tells them apart,
    // and it must be asked before the file is closed; a partly read file then comes back empty.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) bytes.clear();
    return bytes;
}

bool WriteBenchFile(const std::string& path, std::string_view bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. It also flushes
    // buffered bytes, so a full disk may show up only here.
    return std::fclose(file) == 0 && written;
}

bool WriteBenchFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return WriteBenchFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

const std::string& BenchScratchDir()
{
    static const CBenchScratchDir dir; // removed when the process ends
    return dir.Path();
}

std::string BenchScratchPath(const std::string& name) { return BenchScratchDir() + "/" + name; }

std::vector<uint8_t> PatternBytes(size_t count)
{
    std::vector<uint8_t> bytes(count);
    // The product is shifted before the cast keeps its low 8 bits: index 0 gives 0, index 1 gives
    // 158 and index 2 gives 60. The bytes depend on the index alone, so every run gets the same
    // data.
    for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t(i * 2654435761u >> 24);
    return bytes;
}
