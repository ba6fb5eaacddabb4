#pragma once
#include <cstddef>
#include <cstdint>

class CLayerTileOwner;
struct CLayerCacheTile;

// The memory budget shared by every layer's cached rendering. Pieces (tiles) are handed out while
// the budget allows; beyond it the least recently used tile of any layer is taken back from its
// owner and reused, so that layers of any size render with bounded memory. A tile that is taken
// back is simply drawn again from the cells when it is next needed.
class CLayerTilePool
{
public:
    static constexpr size_t kDefaultBudget = size_t(1) << 30;

    // The process-wide pool. It needs no destruction, so layers destroyed at exit can still give
    // their tiles back.
    static CLayerTilePool& Instance();

    // A tile of kTileSize x kTileSize pixels at depth for slot of level of owner, taken from any
    // former owner; null when none can be had (no display device, no memory). Its pixels are undefined.
    CLayerCacheTile* Acquire(CLayerTileOwner* owner, uint32_t level, uint32_t slot, unsigned depth);
    // Marks tile as the most recently used.
    void Touch(CLayerCacheTile* tile);
    // Takes tile back (its owner has already let go of it): kept as a spare for the next Acquire
    // while there are fewer than kMaxSpares, else destroyed. A picture drawn band by band lets go
    // of tiles above as fast as it needs new ones below: spares spare it the making of new memory.
    void Release(CLayerCacheTile* tile);
    // Destroys the spare tiles.
    void DropSpares();
    uint32_t GetSpareCount() const { return m_spareCount; }

    static constexpr uint32_t kMaxSpares = 512;

    // Bytes of tile pixels allowed at once; at least one tile is always allowed. Lowering the budget
    // takes back tiles at once.
    void SetBudget(size_t bytes);
    size_t GetBudget() const { return m_budget; }
    size_t GetBytesInUse() const { return m_bytes; }
    uint32_t GetTileCount() const { return m_count; }

private:
    void Link(CLayerCacheTile* tile);
    void Unlink(CLayerCacheTile* tile);
    // Takes the least recently used tile from its owner; null when there is none.
    CLayerCacheTile* Reclaim();
    CLayerCacheTile* TakeSpare();

    CLayerCacheTile* m_newest = nullptr;
    CLayerCacheTile* m_oldest = nullptr;
    uint32_t m_count = 0;
    size_t m_bytes = 0;
    size_t m_budget = kDefaultBudget;
    CLayerCacheTile* m_spare = nullptr; // linked through older
    uint32_t m_spareCount = 0;
};
