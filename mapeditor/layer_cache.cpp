#include "mapeditor/layer_cache.h"

#include "display/device.h"
#include "display/pixels_dx.h"
#include "foundation/heap.h"
#include "mapeditor/layer_block_renderer.h"
#include "mapeditor/layer_cache_tile.h"
#include "mapeditor/layer_tile_pool.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kTileBlocks = CLayerCache::kTileSize / 8;

struct PixelRect
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

bool Inside(const PixelRect& r, float width, float height)
{
    return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom && r.right <= int32_t(width) &&
           r.bottom <= int32_t(height);
}

// The integer rectangles of a scaled copy between buffers of the given sizes, worked out step by
// step as the display library's copy does (same float operations, same clipping, +0.5 rounding).
// False when that copy draws nothing: outside the target, empty, or refused by the surface.
bool CopyRectangles(float width, float height, float sourceWidth, float sourceHeight, float x, float y, float w,
                    float h, float srcX, float srcY, float srcW, float srcH, PixelRect& dst, PixelRect& src)
{
    if (width <= x || height <= y || w == 0 || h == 0 || x + w <= 0 || y + h <= 0) return false;
    if (x < 0) {
        const float t = -(x / w) * srcW;
        srcX = srcX + t;
        srcW = srcW - t;
        w = x + w;
        x = 0;
    }
    if (y < 0) {
        const float t = -(y / h) * srcH;
        srcY = srcY + t;
        srcH = srcH - t;
        h = y + h;
        y = 0;
    }
    if (width < x + w) {
        const float k = (width - x) / w;
        srcW = srcW * k;
        w = width - x;
    }
    if (height < y + h) {
        const float k = (height - y) / h;
        srcH = srcH * k;
        h = height - y;
    }
    src = PixelRect{sdm_Truncate(srcX + 0.5f), sdm_Truncate(srcY + 0.5f), sdm_Truncate(srcX + 0.5f + srcW),
                    sdm_Truncate(srcY + 0.5f + srcH)};
    dst = PixelRect{sdm_Truncate(x + 0.5f), sdm_Truncate(y + 0.5f), sdm_Truncate(x + 0.5f + w),
                    sdm_Truncate(y + 0.5f + h)};
    if (!Inside(dst, width, height) || !Inside(src, sourceWidth, sourceHeight)) return false;
    return dst.left != dst.right && dst.top != dst.bottom && src.left != src.right && src.top != src.bottom;
}

// For each of m destination pixels, the source pixel (from first on, n of them) under its centre:
// the nearest-pixel rule of the display library's scaled copy.
void MapPixels(std::vector<uint32_t>& map, int32_t first, uint32_t n, uint32_t m)
{
    map.resize(m);
    for (uint32_t i = 0; i < m; ++i)
        map[i] = static_cast<uint32_t>(first) + static_cast<uint32_t>(((2ull * i + 1) * n) / (2ull * m));
}

// d[i] = s[i] wherever s[i] is not black (0 in every pixel format). Built for AVX2 as well, which
// the loader picks where the processor has it.
__attribute__((target_clones("avx2", "default"))) void BlendRow(uint32_t* __restrict d, const uint32_t* __restrict s,
                                                                 uint32_t n)
{
    typedef uint32_t V __attribute__((vector_size(32)));
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        V sv, dv;
        std::memcpy(&sv, s + i, sizeof sv);
        std::memcpy(&dv, d + i, sizeof dv);
        dv = (dv & reinterpret_cast<V>(sv == 0)) | sv;
        std::memcpy(d + i, &dv, sizeof dv);
    }
    for (; i < n; ++i)
        if (s[i]) d[i] = s[i];
}

__attribute__((target_clones("avx2", "default"))) void BlendRow(uint16_t* __restrict d, const uint16_t* __restrict s,
                                                                 uint32_t n)
{
    typedef uint16_t V __attribute__((vector_size(32)));
    uint32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        V sv, dv;
        std::memcpy(&sv, s + i, sizeof sv);
        std::memcpy(&dv, d + i, sizeof dv);
        dv = (dv & reinterpret_cast<V>(sv == 0)) | sv;
        std::memcpy(d + i, &dv, sizeof dv);
    }
    for (; i < n; ++i)
        if (s[i]) d[i] = s[i];
}

bool SameFormat(const sdm_cPixelsDx& a, const sdm_cPixelsDx& b)
{
    return a.getBitsPerPixel() == b.getBitsPerPixel() && a.redToPixel(0xFF) == b.redToPixel(0xFF) &&
           a.greenToPixel(0xFF) == b.greenToPixel(0xFF) && a.blueToPixel(0xFF) == b.blueToPixel(0xFF);
}

// Scratch of the copy (one user-interface thread).
std::vector<uint32_t> g_columns, g_rows;
std::vector<uint32_t> g_expanded;

// One destination row of a tile run [i, iEnd): the source row's mapped pixels, black skipped.
// Unscaled columns read the source row directly; otherwise its picked pixels are kept in g_expanded
// while following rows repeat the same source row (fresh says when they must be picked again).
template <class P>
void CopyRow(uint8_t* destinationRow, const uint8_t* sourceRow, uint32_t i, uint32_t iEnd, uint32_t columnBase,
             bool unscaledColumns, bool fresh)
{
    P* d = reinterpret_cast<P*>(destinationRow);
    const P* s = reinterpret_cast<const P*>(sourceRow);
    if (unscaledColumns) {
        BlendRow(d + i, s + (g_columns[i] - columnBase), iEnd - i);
        return;
    }
    P* expanded = reinterpret_cast<P*>(g_expanded.data());
    if (fresh)
        for (uint32_t k = i; k < iEnd; ++k) expanded[k] = s[g_columns[k] - columnBase];
    BlendRow(d + i, expanded + i, iEnd - i);
}


// The level of reduced tiles that serves a copy of src onto dst: 1 or 2 when the copy shrinks by
// exactly 2 or 4 each way from a source corner on that grid (its pixels are then the ones reduced
// tiles keep), else 0, the full-size tiles.
uint32_t ReductionLevel(const PixelRect& src, const PixelRect& dst)
{
    const int32_t n = src.right - src.left, m = dst.right - dst.left;
    const int32_t nv = src.bottom - src.top, mv = dst.bottom - dst.top;
    for (uint32_t level = CLayerCache::kLevels - 1; level > 0; --level) {
        const int32_t r = 1 << level;
        if (n == r * m && nv == r * mv && src.left % r == 0 && src.top % r == 0) return level;
    }
    return 0;
}

} // namespace

CLayerCache::~CLayerCache() { FreeLevels(); }

void CLayerCache::FreeLevels()
{
    DropTiles();
    for (Level& level : m_levels) {
        QmFree(level.tiles);
        level = Level{};
    }
}

bool CLayerCache::SetGeometry(unsigned width, unsigned height, unsigned depth)
{
    if (HasSize(width, height) && m_depth == depth) return true;
    FreeLevels();
    m_width = m_height = m_depth = 0;
    if (width == 0 || height == 0 || (depth != 16 && depth != 32) || !sdm_cDevice::Instance()) return false;
    for (uint32_t k = 0; k < kLevels; ++k) {
        // A tile of level k covers kTileSize << k pixels of the whole rendering each way.
        const unsigned span = kTileSize << k;
        Level& level = m_levels[k];
        level.columns = (width + span - 1) / span;
        level.rows = (height + span - 1) / span;
        const size_t bytes = size_t(level.columns) * level.rows * sizeof(CLayerCacheTile*);
        level.tiles = static_cast<CLayerCacheTile**>(QmAlloc(bytes));
        if (!level.tiles) {
            FreeLevels();
            return false;
        }
        std::memset(level.tiles, 0, bytes);
    }
    m_width = width;
    m_height = height;
    m_depth = depth;
    return true;
}

void CLayerCache::DropTiles()
{
    for (Level& level : m_levels) {
        const uint32_t slots = level.columns * level.rows;
        for (uint32_t slot = 0; level.tiles && slot < slots; ++slot) {
            if (!level.tiles[slot]) continue;
            CLayerTilePool::Instance().Release(level.tiles[slot]);
            level.tiles[slot] = nullptr;
        }
    }
}

void CLayerCache::Forget(uint32_t level, uint32_t slot)
{
    if (level < kLevels && m_levels[level].tiles && slot < m_levels[level].columns * m_levels[level].rows)
        m_levels[level].tiles[slot] = nullptr;
}

uint32_t CLayerCache::GetTileCountInMemory(uint32_t level) const
{
    if (level >= kLevels) return 0;
    const Level& l = m_levels[level];
    uint32_t count = 0;
    for (uint32_t slot = 0; l.tiles && slot < l.columns * l.rows; ++slot) count += l.tiles[slot] != nullptr;
    return count;
}

uint32_t CLayerCache::GetTileCountInMemory() const
{
    uint32_t count = 0;
    for (uint32_t level = 0; level < kLevels; ++level) count += GetTileCountInMemory(level);
    return count;
}

CCellRect CLayerCache::TileCells(uint32_t level, uint32_t column, uint32_t row) const
{
    const int32_t blocks = int32_t(kTileBlocks << level);
    const int32_t left = int32_t(column) * blocks, top = int32_t(row) * blocks;
    return CCellRect{left, top, std::min<int32_t>(left + blocks, int32_t(m_width / 8)) - 1,
                     std::min<int32_t>(top + blocks, int32_t(m_height / 8)) - 1};
}

void CLayerCache::Redraw(const CCellRect& cells, CLayerBlockRenderer& renderer)
{
    const CCellRect area = cells.Intersected(CCellRect{0, 0, int32_t(m_width / 8) - 1, int32_t(m_height / 8) - 1});
    if (m_depth == 0 || area.IsEmpty()) return;
    for (uint32_t k = 0; k < kLevels; ++k) {
        const Level& level = m_levels[k];
        const uint32_t blocks = kTileBlocks << k;
        for (uint32_t row = uint32_t(area.top) / blocks; row <= uint32_t(area.bottom) / blocks; ++row)
            for (uint32_t column = uint32_t(area.left) / blocks; column <= uint32_t(area.right) / blocks; ++column)
                if (CLayerCacheTile* tile = level.tiles[row * level.columns + column])
                    renderer.RenderBlocks(tile->pixels, int32_t(column * kTileSize), int32_t(row * kTileSize),
                                          area.Intersected(TileCells(k, column, row)), 1 << k);
    }
}

CLayerCacheTile* CLayerCache::Tile(uint32_t level, uint32_t column, uint32_t row, CLayerBlockRenderer& renderer)
{
    Level& l = m_levels[level];
    const uint32_t slot = row * l.columns + column;
    if (CLayerCacheTile* tile = l.tiles[slot]) {
        CLayerTilePool::Instance().Touch(tile);
        return tile;
    }
    CLayerCacheTile* tile = CLayerTilePool::Instance().Acquire(this, level, slot, m_depth);
    if (!tile) return nullptr;
    l.tiles[slot] = tile;
    renderer.RenderBlocks(tile->pixels, int32_t(column * kTileSize), int32_t(row * kTileSize),
                          TileCells(level, column, row), 1 << level);
    return tile;
}

bool CLayerCache::Copy(sdm_cPixels* targetPixels, float x, float y, float w, float h, float srcX, float srcY,
                       float srcW, float srcH, CLayerBlockRenderer& renderer)
{
    sdm_cPixelsDx* target = dynamic_cast<sdm_cPixelsDx*>(targetPixels);
    if (!target || !target->m_pddSurface || m_depth == 0 || target->getBitsPerPixel() != m_depth) return false;
    sdm_cSurface& surface = *target->m_pddSurface;
    x -= static_cast<float>(surface.OriginX());
    y -= static_cast<float>(surface.OriginY());
    PixelRect dst, src;
    if (!CopyRectangles(float(target->getWidth()), float(target->getHeight()), float(m_width), float(m_height), x, y, w,
                        h, srcX, srcY, srcW, srcH, dst, src))
        return true;
    // A lost or busy target refuses the transfer: nothing is drawn.
    if (surface.IsLost() || surface.IsBusy()) return true;
    const uint32_t level = ReductionLevel(src, dst);
    const uint32_t columns = uint32_t(dst.right - dst.left), rows = uint32_t(dst.bottom - dst.top);
    if (level == 0) {
        MapPixels(g_columns, src.left, uint32_t(src.right - src.left), columns);
        MapPixels(g_rows, src.top, uint32_t(src.bottom - src.top), rows);
    } else {
        // Destination pixel i takes reduced pixel src / 2^level + i: the one that holds the full-size
        // pixel the nearest-pixel rule picks.
        g_columns.resize(columns);
        g_rows.resize(rows);
        for (uint32_t i = 0; i < columns; ++i) g_columns[i] = (uint32_t(src.left) >> level) + i;
        for (uint32_t j = 0; j < rows; ++j) g_rows[j] = (uint32_t(src.top) >> level) + j;
    }
    g_expanded.resize(columns);
    const bool unscaledColumns = level != 0 || src.right - src.left == dst.right - dst.left;
    uint8_t* bits = static_cast<uint8_t*>(target->drawBegin());
    if (!bits) return true;
    const bool ok = CopyTiles(level, *target, bits, dst.left, dst.top, unscaledColumns, renderer);
    target->drawEnd();
    return ok;
}

bool CLayerCache::CopyTiles(uint32_t level, sdm_cPixelsDx& target, uint8_t* bits, int32_t left, int32_t top,
                            bool unscaledColumns, CLayerBlockRenderer& renderer)
{
    const uint32_t columns = uint32_t(g_columns.size()), rows = uint32_t(g_rows.size());
    const size_t bytesPerPixel = m_depth / 8;
    // Tile by tile: the rows that read one row of tiles, then the columns that read one tile of it.
    for (uint32_t j = 0; j < rows;) {
        const uint32_t tileRow = g_rows[j] / kTileSize;
        uint32_t jEnd = j;
        while (jEnd < rows && g_rows[jEnd] / kTileSize == tileRow) ++jEnd;
        for (uint32_t i = 0; i < columns;) {
            const uint32_t tileColumn = g_columns[i] / kTileSize;
            uint32_t iEnd = i;
            while (iEnd < columns && g_columns[iEnd] / kTileSize == tileColumn) ++iEnd;
            CLayerCacheTile* tile = Tile(level, tileColumn, tileRow, renderer);
            if (!tile || !SameFormat(tile->pixels, target)) return false;
            const uint8_t* tileBits = static_cast<const uint8_t*>(tile->pixels.drawBegin());
            if (!tileBits) return false;
            uint32_t pickedRow = UINT32_MAX;
            for (uint32_t r = j; r < jEnd; ++r) {
                const uint8_t* sourceRow = tileBits + size_t(g_rows[r] - tileRow * kTileSize) * tile->pixels.getPitch();
                uint8_t* destinationRow =
                    bits + size_t(top + int32_t(r)) * target.getPitch() + size_t(left) * bytesPerPixel;
                const bool fresh = g_rows[r] != pickedRow;
                pickedRow = g_rows[r];
                if (m_depth == 16)
                    CopyRow<uint16_t>(destinationRow, sourceRow, i, iEnd, tileColumn * kTileSize, unscaledColumns, fresh);
                else
                    CopyRow<uint32_t>(destinationRow, sourceRow, i, iEnd, tileColumn * kTileSize, unscaledColumns, fresh);
            }
            tile->pixels.drawEnd();
            i = iEnd;
        }
        j = jEnd;
    }
    return true;
}
