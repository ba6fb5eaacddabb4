#include "mapeditor/layer_cache.h"

#include "display/copy_geometry.h"
#include "display/device.h"
#include "display/pixels_dx.h"
#include "foundation/heap.h"
#include "mapeditor/blend_row.h"
#include "mapeditor/layer_block_renderer.h"
#include "mapeditor/layer_cache_tile.h"
#include "mapeditor/layer_tile_pool.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kTileBlocks = CLayerCache::kTileSize / 8;

// True when the display library's copy of rects between buffers of these sizes draws any pixel:
// the surface refuses rectangles that reach outside either buffer and draws nothing for an empty one.
bool DrawsPixels(const sdm_sCopyRects& rects, unsigned width, unsigned height, unsigned sourceWidth,
                 unsigned sourceHeight)
{
    const sdm_sRect &dst = rects.dst, &src = rects.src;
    return sdm_RectInside(dst, width, height) && sdm_RectInside(src, sourceWidth, sourceHeight) &&
           dst.left != dst.right && dst.top != dst.bottom && src.left != src.right && src.top != src.bottom;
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
        BlendPixelRow(d + i, s + (g_columns[i] - columnBase), iEnd - i, sizeof(P));
        return;
    }
    P* expanded = reinterpret_cast<P*>(g_expanded.data());
    if (fresh)
        for (uint32_t k = i; k < iEnd; ++k) expanded[k] = s[g_columns[k] - columnBase];
    BlendPixelRow(d + i, expanded + i, iEnd - i, sizeof(P));
}

// The level of reduced tiles that serves a copy of src onto dst: 1 or 2 when the copy shrinks by
// exactly 2 or 4 each way from a source corner on that grid (its pixels are then the ones reduced
// tiles keep), else 0, the full-size tiles.
uint32_t ReductionLevel(const sdm_sRect& src, const sdm_sRect& dst)
{
    const int32_t n = src.right - src.left, m = dst.right - dst.left;
    const int32_t nv = src.bottom - src.top, mv = dst.bottom - dst.top;
    for (uint32_t level = CLayerCache::kLevels - 1; level > 0; --level) {
        const int32_t r = 1 << level;
        if (n == r * m && nv == r * mv && src.left % r == 0 && src.top % r == 0) return level;
    }
    return 0;
}

// The pixels [first, end) of a copy's destination run [from, to) that a target holding held pixels
// from heldFrom on holds, counted from the run's first pixel.
struct Span
{
    uint32_t first, end;
};

Span HeldSpan(int32_t from, int32_t to, uint32_t heldFrom, uint32_t held)
{
    const int64_t start = int64_t(heldFrom) - from;
    return Span{uint32_t(std::clamp<int64_t>(start, 0, to - from)), uint32_t(std::clamp<int64_t>(start + held, 0, to - from))};
}

// map[k] = the source pixel of the held destination pixel span.first + k, when n source pixels from
// first are spread over m destination pixels: the nearest-pixel rule on full-size tiles; on reduced
// tiles of level, destination pixel i takes reduced pixel first / 2^level + i, the one that holds
// the full-size pixel the nearest-pixel rule picks.
void MapHeld(std::vector<uint32_t>& map, Span span, uint32_t first, uint32_t n, uint32_t m, uint32_t level)
{
    map.resize(span.end - span.first);
    for (uint32_t i = span.first; i < span.end; ++i)
        map[i - span.first] = level == 0 ? first + sdm_SourceIndex(i, n, m) : (first >> level) + i;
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
    for (Level& level : m_levels) level.firstHeld = 0;
    DropTilesAbove(~0u);
}

void CLayerCache::DropTilesAbove(unsigned y)
{
    for (uint32_t k = 0; k < kLevels; ++k) {
        Level& level = m_levels[k];
        const uint32_t rowsAbove = std::min<uint32_t>(y / (kTileSize << k), level.rows);
        // Rows above firstHeld hold no tile: dropping band after band visits each row of slots once.
        for (uint32_t slot = level.firstHeld * level.columns; level.tiles && slot < rowsAbove * level.columns; ++slot) {
            if (!level.tiles[slot]) continue;
            CLayerTilePool::Instance().Release(level.tiles[slot]);
            level.tiles[slot] = nullptr;
        }
        level.firstHeld = std::max(level.firstHeld, rowsAbove);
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
    l.firstHeld = std::min(l.firstHeld, row);
    renderer.RenderBlocks(tile->pixels, int32_t(column * kTileSize), int32_t(row * kTileSize),
                          TileCells(level, column, row), 1 << level);
    return tile;
}

bool CLayerCache::Copy(sdm_cPixels* targetPixels, float x, float y, float w, float h, float srcX, float srcY,
                       float srcW, float srcH, CLayerBlockRenderer& renderer, const CPictureBand& band)
{
    sdm_cPixelsDx* target = dynamic_cast<sdm_cPixelsDx*>(targetPixels);
    if (!target || !target->m_pddSurface || m_depth == 0 || target->getBitsPerPixel() != m_depth) return false;
    sdm_cSurface& surface = *target->m_pddSurface;
    x -= static_cast<float>(surface.OriginX());
    y -= static_cast<float>(surface.OriginY());
    const unsigned pictureWidth = band.PictureWidth(target->getWidth());
    const unsigned pictureHeight = band.PictureHeight(target->getHeight());
    sdm_sCopyRects rects;
    if (!sdm_ClipCopy({x, y, w, h, srcX, srcY, srcW, srcH}, pictureWidth, pictureHeight, true, rects) ||
        !DrawsPixels(rects, pictureWidth, pictureHeight, m_width, m_height))
        return true;
    const sdm_sRect &dst = rects.dst, &src = rects.src;
    // A lost or busy target refuses the transfer: nothing is drawn.
    if (surface.IsLost() || surface.IsBusy()) return true;
    const Span across = HeldSpan(dst.left, dst.right, band.left, target->getWidth());
    const Span down = HeldSpan(dst.top, dst.bottom, band.top, target->getHeight());
    if (across.first >= across.end || down.first >= down.end) return true;
    const uint32_t level = ReductionLevel(src, dst);
    MapHeld(g_columns, across, uint32_t(src.left), uint32_t(src.right - src.left), uint32_t(dst.right - dst.left), level);
    MapHeld(g_rows, down, uint32_t(src.top), uint32_t(src.bottom - src.top), uint32_t(dst.bottom - dst.top), level);
    g_expanded.resize(g_columns.size());
    const bool unscaledColumns = level != 0 || src.right - src.left == dst.right - dst.left;
    uint8_t* bits = static_cast<uint8_t*>(target->drawBegin());
    if (!bits) return true;
    const int32_t left = int32_t(int64_t(dst.left) + across.first - band.left);
    const int32_t top = int32_t(int64_t(dst.top) + down.first - band.top);
    const bool ok = CopyTiles(level, *target, bits, left, top, unscaledColumns, renderer);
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
            if (!tile || !tile->pixels.hasSameFormat(target)) return false;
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
