/*
 * Keeps every tile in use on one doubly linked list, from most to least recently used, with
 * running totals of tiles and bytes. Acquire gets a tile from the spares, from new memory or, when
 * the budget is spent, from the old end of the list through Reclaim, which tells the former owner.
 * Spares sit on a separate list and count toward neither total. Nothing here locks, so calls must
 * not overlap.
 */
#include "mapeditor/layer_tile_pool.h"

#include "mapeditor/layer_cache.h"
#include "mapeditor/layer_cache_tile.h"
#include "mapeditor/layer_tile_owner.h"

#include <new>

namespace {
// Constant initialization makes the pool usable even from the constructors of other static
// objects.
constinit CLayerTilePool g_pool;

size_t TileBytes(const CLayerCacheTile& tile)
{
    // The pitch may exceed the visible row, so the memory really held is counted.
    return static_cast<size_t>(tile.pixels.getPitch()) * tile.pixels.getHeight();
}
} // namespace

CLayerTilePool& CLayerTilePool::Instance() { return g_pool; }

void CLayerTilePool::Link(CLayerCacheTile* tile)
{
    tile->older = m_newest;
    tile->newer = nullptr;
    if (m_newest) m_newest->newer = tile;
    m_newest = tile;
    if (!m_oldest) m_oldest = tile;
    ++m_count;
    m_bytes += tile->bytes;
}

void CLayerTilePool::Unlink(CLayerCacheTile* tile)
{
    (tile->newer ? tile->newer->older : m_newest) = tile->older;
    (tile->older ? tile->older->newer : m_oldest) = tile->newer;
    tile->newer = tile->older = nullptr;
    --m_count;
    m_bytes -= tile->bytes;
}

void CLayerTilePool::Touch(CLayerCacheTile* tile)
{
    if (tile == m_newest) return;
    Unlink(tile);
    Link(tile);
}

void CLayerTilePool::Release(CLayerCacheTile* tile)
{
    // Unlink comes first, because the spare list reuses older as its link.
    Unlink(tile);
    if (m_spareCount >= kMaxSpares) {
        delete tile;
        return;
    }
    tile->owner = nullptr;
    tile->older = m_spare;
    m_spare = tile;
    ++m_spareCount;
}

void CLayerTilePool::DropSpares()
{
    while (m_spare) {
        CLayerCacheTile* tile = m_spare;
        m_spare = tile->older;
        delete tile;
    }
    m_spareCount = 0;
}

CLayerCacheTile* CLayerTilePool::TakeSpare()
{
    CLayerCacheTile* tile = m_spare;
    if (!tile) return nullptr;
    m_spare = tile->older;
    tile->older = nullptr;
    --m_spareCount;
    return tile;
}

CLayerCacheTile* CLayerTilePool::Reclaim()
{
    CLayerCacheTile* tile = m_oldest;
    if (!tile) return nullptr;
    Unlink(tile);
    // The tile is already off the list here, so the owner's callback finds consistent totals.
    tile->owner->Forget(tile->level, tile->slot);
    tile->owner = nullptr;
    return tile;
}

CLayerCacheTile* CLayerTilePool::Acquire(CLayerTileOwner* owner, uint32_t level, uint32_t slot, unsigned depth)
{
    const size_t wanted = size_t(CLayerCache::kTileSize) * CLayerCache::kTileSize * (depth / 8);
    CLayerCacheTile* tile = nullptr;
    // With no tile in use the budget is ignored, so even a budget of 0 yields one tile.
    if (m_count == 0 || m_bytes + wanted <= m_budget) tile = TakeSpare();
    if (!tile && (m_count == 0 || m_bytes + wanted <= m_budget)) tile = new (std::nothrow) CLayerCacheTile();
    // Over the budget, or out of memory: reuse the least recently used tile.
    if (!tile) tile = Reclaim();
    if (!tile) return nullptr;
    // A lowered budget may still leave more in use than it allows.
    while (m_count > 0 && m_bytes + wanted > m_budget) delete Reclaim();
    if (!tile->pixels.setGeometry(CLayerCache::kTileSize, CLayerCache::kTileSize, depth)) {
        delete tile;
        return nullptr;
    }
    tile->pixels.setColorKey(0.0f, 0.0f, 0.0f); // black lets lower layers show through
    tile->owner = owner;
    tile->level = level;
    tile->slot = slot;
    // Must be set before Link, which adds it to the total; Unlink later subtracts the same value.
    tile->bytes = TileBytes(*tile);
    Link(tile);
    return tile;
}

void CLayerTilePool::SetBudget(size_t bytes)
{
    m_budget = bytes;
    while (m_count > 0 && m_bytes > m_budget) delete Reclaim();
}
