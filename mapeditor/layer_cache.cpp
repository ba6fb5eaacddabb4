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

// d[i] = s[i] wherever s[i] is not black (0 in every pixel format).
void BlendRow(uint32_t* __restrict d, const uint32_t* __restrict s, uint32_t n)
{
    typedef uint32_t V __attribute__((vector_size(16)));
    uint32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        V sv, dv;
        std::memcpy(&sv, s + i, sizeof sv);
        std::memcpy(&dv, d + i, sizeof dv);
        dv = (dv & reinterpret_cast<V>(sv == 0)) | sv;
        std::memcpy(d + i, &dv, sizeof dv);
    }
    for (; i < n; ++i)
        if (s[i]) d[i] = s[i];
}

void BlendRow(uint16_t* __restrict d, const uint16_t* __restrict s, uint32_t n)
{
    typedef uint16_t V __attribute__((vector_size(16)));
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


} // namespace

CLayerCache::~CLayerCache()
{
    DropTiles();
    QmFree(m_tiles);
}

bool CLayerCache::SetGeometry(unsigned width, unsigned height, unsigned depth)
{
    if (HasSize(width, height) && m_depth == depth) return true;
    DropTiles();
    QmFree(m_tiles);
    m_tiles = nullptr;
    m_width = m_height = m_depth = 0;
    m_columns = m_rows = 0;
    if (width == 0 || height == 0 || (depth != 16 && depth != 32) || !sdm_cDevice::Instance()) return false;
    const uint32_t columns = (width + kTileSize - 1) / kTileSize;
    const uint32_t rows = (height + kTileSize - 1) / kTileSize;
    const size_t bytes = size_t(columns) * rows * sizeof(CLayerCacheTile*);
    m_tiles = static_cast<CLayerCacheTile**>(QmAlloc(bytes));
    if (!m_tiles) return false;
    std::memset(m_tiles, 0, bytes);
    m_width = width;
    m_height = height;
    m_depth = depth;
    m_columns = columns;
    m_rows = rows;
    return true;
}

void CLayerCache::DropTiles()
{
    const uint32_t slots = m_columns * m_rows;
    for (uint32_t slot = 0; m_tiles && slot < slots; ++slot) {
        if (!m_tiles[slot]) continue;
        CLayerTilePool::Instance().Release(m_tiles[slot]);
        m_tiles[slot] = nullptr;
    }
}

void CLayerCache::Forget(uint32_t slot)
{
    if (m_tiles && slot < m_columns * m_rows) m_tiles[slot] = nullptr;
}

uint32_t CLayerCache::GetTileCountInMemory() const
{
    uint32_t count = 0;
    for (uint32_t slot = 0; m_tiles && slot < m_columns * m_rows; ++slot) count += m_tiles[slot] != nullptr;
    return count;
}

CCellRect CLayerCache::TileCells(uint32_t column, uint32_t row) const
{
    const int32_t left = int32_t(column * kTileBlocks), top = int32_t(row * kTileBlocks);
    return CCellRect{left, top, std::min<int32_t>(left + kTileBlocks, int32_t(m_width / 8)) - 1,
                     std::min<int32_t>(top + kTileBlocks, int32_t(m_height / 8)) - 1};
}

void CLayerCache::Redraw(const CCellRect& cells, CLayerBlockRenderer& renderer)
{
    if (!m_tiles) return;
    const CCellRect area = cells.Intersected(CCellRect{0, 0, int32_t(m_width / 8) - 1, int32_t(m_height / 8) - 1});
    if (area.IsEmpty()) return;
    for (uint32_t row = area.top / kTileBlocks; row <= uint32_t(area.bottom) / kTileBlocks; ++row) {
        for (uint32_t column = area.left / kTileBlocks; column <= uint32_t(area.right) / kTileBlocks; ++column) {
            CLayerCacheTile* tile = m_tiles[row * m_columns + column];
            if (tile)
                renderer.RenderBlocks(tile->pixels, int32_t(column * kTileSize), int32_t(row * kTileSize),
                                      area.Intersected(TileCells(column, row)));
        }
    }
}

CLayerCacheTile* CLayerCache::Tile(uint32_t column, uint32_t row, CLayerBlockRenderer& renderer)
{
    const uint32_t slot = row * m_columns + column;
    if (CLayerCacheTile* tile = m_tiles[slot]) {
        CLayerTilePool::Instance().Touch(tile);
        return tile;
    }
    CLayerCacheTile* tile = CLayerTilePool::Instance().Acquire(this, slot, m_depth);
    if (!tile) return nullptr;
    m_tiles[slot] = tile;
    renderer.RenderBlocks(tile->pixels, int32_t(column * kTileSize), int32_t(row * kTileSize), TileCells(column, row));
    return tile;
}

bool CLayerCache::Copy(sdm_cPixels* targetPixels, float x, float y, float w, float h, float srcX, float srcY,
                       float srcW, float srcH, CLayerBlockRenderer& renderer)
{
    sdm_cPixelsDx* target = dynamic_cast<sdm_cPixelsDx*>(targetPixels);
    if (!target || !target->m_pddSurface || !m_tiles || target->getBitsPerPixel() != m_depth) return false;
    sdm_cSurface& surface = *target->m_pddSurface;
    x -= static_cast<float>(surface.OriginX());
    y -= static_cast<float>(surface.OriginY());
    PixelRect dst, src;
    if (!CopyRectangles(float(target->getWidth()), float(target->getHeight()), float(m_width), float(m_height), x, y, w,
                        h, srcX, srcY, srcW, srcH, dst, src))
        return true;
    // A lost or busy target refuses the transfer: nothing is drawn.
    if (surface.IsLost() || surface.IsBusy()) return true;
    MapPixels(g_columns, src.left, uint32_t(src.right - src.left), uint32_t(dst.right - dst.left));
    MapPixels(g_rows, src.top, uint32_t(src.bottom - src.top), uint32_t(dst.bottom - dst.top));
    g_expanded.resize(g_columns.size());
    const bool unscaledColumns = src.right - src.left == dst.right - dst.left;
    uint8_t* bits = static_cast<uint8_t*>(target->drawBegin());
    if (!bits) return true;
    const bool ok = CopyTiles(*target, bits, dst.left, dst.top, unscaledColumns, renderer);
    target->drawEnd();
    return ok;
}

bool CLayerCache::CopyTiles(sdm_cPixelsDx& target, uint8_t* bits, int32_t left, int32_t top, bool unscaledColumns,
                            CLayerBlockRenderer& renderer)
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
            CLayerCacheTile* tile = Tile(tileColumn, tileRow, renderer);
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
