#include "tile_set_catalog.h"

#include "file_names.h"
#include "png_encoder.h"
#include "staged_files.h"

#include <cstdio>

namespace {

constexpr uint32_t kFlippedHorizontally = 0x80000000u;
constexpr uint32_t kFlippedVertically = 0x40000000u;
constexpr uint32_t kTile = 8;
// The lowest bit Tiled keeps for flags (the top four: flips, diagonal flip, hexagonal rotation).
constexpr uint64_t kFirstFlag = 0x10000000u;

// The ids a tile set takes: one per tile, and one for a picture smaller than a tile, which Tiled
// numbers too and which keeps every first id distinct.
uint64_t IdCount(const CTileSetCatalog::TileSet& tileSet)
{
    const uint64_t tiles = uint64_t(tileSet.columns) * tileSet.rows;
    return tiles > 0 ? tiles : 1;
}

// The picture's file name without its folder and extension.
std::string PictureName(const char* path)
{
    std::string name = path ? path : "";
    name.erase(0, name.find_last_of("/\\") + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name.empty() ? "tiles" : name;
}

} // namespace

void CTileSetCatalog::Read(QmPlugin::CQMHost& host, const std::string& prefix, CFileNames& names)
{
    const int32_t count = host.GetTileSetCount();
    for (int32_t index = 0; index < count; ++index) {
        QmPlugin::CQMTileSetInfo info{};
        const bool readable = host.GetTileSetInfo(index, &info);
        m_byIndex.push_back(readable ? Add(info) : -1);
        if (m_byIndex.back() < 0) {
            std::fprintf(stderr, "Tiled map exporter: tile set %d can't be exported; its cells are left empty\n", index);
            continue;
        }
        m_tileSets.back().imageFile = names.Claim(prefix, m_tileSets.back().name, "png");
        m_pictures.push_back(info);
    }
}

bool CTileSetCatalog::Stage(const std::string& folder, CStagedFiles& files) const
{
    for (size_t i = 0; i < m_tileSets.size(); ++i) {
        std::string png;
        if (!EncodeTileSetPng(m_pictures[i], &png)) {
            std::fprintf(stderr, "Tiled map exporter: can't make a PNG of %s\n", m_tileSets[i].name.c_str());
            return false;
        }
        if (!files.Stage(folder + m_tileSets[i].imageFile, png)) return false;
    }
    return true;
}

int32_t CTileSetCatalog::Add(const QmPlugin::CQMTileSetInfo& info)
{
    if (info.width <= 0 || info.height <= 0) return -1;
    TileSet tileSet;
    tileSet.name = PictureName(info.filePath.Text());
    tileSet.width = info.width;
    tileSet.height = info.height;
    tileSet.columns = uint32_t(info.width) / kTile;
    tileSet.rows = uint32_t(info.height) / kTile;
    tileSet.firstId = m_tileSets.empty() ? 1 : uint32_t(m_tileSets.back().firstId + IdCount(m_tileSets.back()));
    // Ids share their 32 bits with Tiled's flags: a tile set whose ids would reach them is left out.
    if (uint64_t(tileSet.firstId) + IdCount(tileSet) > kFirstFlag) return -1;
    m_tileSets.push_back(tileSet);
    return int32_t(m_tileSets.size() - 1);
}

bool CTileSetCatalog::GlobalId(const QmPlugin::CMapCell& cell, uint32_t* id) const
{
    *id = 0;
    if (cell.IsEmpty()) return true;
    const uint32_t index = cell.TileSetIndex();
    if (index >= m_byIndex.size() || m_byIndex[index] < 0) return false;
    const TileSet& tileSet = m_tileSets[size_t(m_byIndex[index])];
    const uint32_t x = cell.SourceX(), y = cell.SourceY();
    if (x % kTile != 0 || y % kTile != 0 || x / kTile >= tileSet.columns || y / kTile >= tileSet.rows) return false;
    *id = tileSet.firstId + (y / kTile) * tileSet.columns + x / kTile;
    if (cell.MirrorX()) *id |= kFlippedHorizontally;
    if (cell.MirrorY()) *id |= kFlippedVertically;
    return true;
}
