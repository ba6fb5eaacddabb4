#pragma once
// What every benchmark needs besides the code it measures: the references each figure stands beside
// in the same run (memcpy of the same bytes, ImageMagick decoding the same file), the committed
// fixtures, and scratch files that measure our code rather than the disk.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// ---- references ------------------------------------------------------------------------------------

// memcpy of `bytes` bytes into each of `destinations` separate buffers every iteration, reported as
// bytes copied. The buffers are touched before the loop, so the figure is the copy alone and not the
// first touch of new pages.
void MemcpyReference(benchmark::State& state, size_t bytes, int destinations = 1);

// memcpy of `bytes` bytes from `source` into a buffer allocated and freed again every iteration,
// reported as bytes copied: the allocation and the faulting-in of new pages are part of the figure,
// as they are for code that writes its result into new memory.
void MemcpyIntoFreshBufferReference(benchmark::State& state, const void* source, size_t bytes);

// ImageMagick's `convert [readOptions] FILE rgba:-` of `path`, run every iteration as a separate
// process (as a user would run it) with the pixels thrown away. An empty path (no picture could be
// made) or a failing run skips the benchmark with an error. `bytesPerIteration`, when not 0, is
// reported as bytes processed.
void ImageMagickDecodeReference(benchmark::State& state, const std::string& path, const std::string& readOptions = "",
                                int64_t bytesPerIteration = 0);

// A square picture of `side` pixels that ImageMagick makes, once per process, in the scratch folder
// from its built-in "rose:" sample. `options` end with the "FORMAT:" prefix that picks the file
// format, e.g. "-compress RLE TGA:"; the file is named `name` with that format as its extension.
// Returns the path, or "" when ImageMagick is not there.
std::string ImageMagickPicture(const std::string& name, const std::string& options, int side);

// ---- files -----------------------------------------------------------------------------------------

// Path of a committed fixture under tests/data.
std::string BenchDataPath(const std::string& relative);

// The whole file (empty when it cannot be read).
std::vector<uint8_t> ReadBenchFile(const std::string& path);

// Writes (or replaces) a whole file; false when it cannot be written completely.
bool WriteBenchFile(const std::string& path, std::string_view bytes);
bool WriteBenchFile(const std::string& path, const std::vector<uint8_t>& bytes);

// The process's scratch folder (see CBenchScratchDir): made on first use, removed with everything in
// it when the process ends.
const std::string& BenchScratchDir();

// Path of an entry of the scratch folder.
std::string BenchScratchPath(const std::string& name);

// ---- data ------------------------------------------------------------------------------------------

// `count` bytes that change from one to the next (a multiplicative hash of the index), for data that
// must not be all alike.
std::vector<uint8_t> PatternBytes(size_t count);
