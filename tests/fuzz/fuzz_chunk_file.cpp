// Feeds arbitrary bytes to CChunkFile::Read as a file and, when they read, checks that the chunks
// stay inside what the file held and that writing them back gives the same bytes.
#include "workspace/chunk_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

std::string ScratchPath(const char* what)
{
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(dir) + "/fuzz_chunk_file_" + std::to_string(getpid()) + what;
}

bool WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

std::string ReadFile(const std::string& path)
{
    std::string bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string input = ScratchPath(".in");
    static const std::string output = ScratchPath(".out");
    if (!WriteFile(input, data, size)) return 0;

    CChunkFile file(0, 0);
    if (!file.Read(input.c_str())) return 0;

    uint64_t total = CChunkFile::kHeaderSize;
    for (uint32_t i = 0; i < file.ChunkCount(); ++i) total += CChunkFile::kRecordHeaderSize + file.ChunkSize(i);
    if (total > size) std::abort();

    // A file that reads writes back as its own first `total` bytes (the magic in its usual form).
    if (!file.Write(output.c_str())) std::abort();
    std::string written = ReadFile(output);
    if (written.size() != total || std::memcmp(written.data() + 4, data + 4, total - 4) != 0) std::abort();
    return 0;
}
