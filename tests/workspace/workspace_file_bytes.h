#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Workspace files written out by hand for the tests: every integer little-endian, strings with
// their NUL, cells as their two 32-bit words. The values are spelled out here rather than taken
// from the code, so that a change to the format shows up as a failing test.
namespace qmws {

inline std::string U32(uint32_t value)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[size_t(i)] = char(value >> (8 * i));
    return out;
}
inline std::string I32(int32_t value) { return U32(uint32_t(value)); }
// The characters and their NUL.
inline std::string Str(const std::string& text) { return text + std::string(1, '\0'); }
// A cell as its two words.
inline std::string Cell(uint32_t word0, uint32_t word1) { return U32(word0) + U32(word1); }
inline const std::string kEmptyCell = Cell(0x0003FFFC, 0);
// The block of tile set index whose top-left pixel is (x, y); mirrorX / mirrorY flip it.
inline std::string Block(uint32_t index, uint32_t x, uint32_t y, bool mirrorX = false, bool mirrorY = false)
{
    return Cell(x << 18 | index << 2 | (mirrorY ? 2u : 0u) | (mirrorX ? 1u : 0u), y);
}

constexpr uint32_t kWorkspaceType = 0xCBACB007;
constexpr uint32_t kDirectories = 0xF1730000;
constexpr uint32_t kTileSets = 0x64AF0000;
constexpr uint32_t kLayers = 0x7A440000;
constexpr uint32_t kMaps = 0x3A850000;

// The 16-byte container header: magic, file type, version and the number of chunks.
inline std::string Header(uint32_t count, uint32_t type = kWorkspaceType, uint32_t version = 1)
{
    return U32(0x0CAFA007) + U32(type) + U32(version) + U32(count);
}
// A chunk record: id, size and the bytes.
inline std::string Chunk(uint32_t id, const std::string& data) { return U32(id) + U32(uint32_t(data.size())) + data; }
// A whole workspace file of the given chunk records.
inline std::string File(const std::vector<std::string>& chunks)
{
    std::string bytes = Header(uint32_t(chunks.size()));
    for (const std::string& chunk : chunks) bytes += chunk;
    return bytes;
}

} // namespace qmws
