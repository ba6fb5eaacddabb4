#include "mapeditor/tile_set_registry.h"

#include "mapeditor/map_selection.h"

#include <cstring>

COwnedPtrArray<CTileSet> g_tileSets;

bool AddTileSet(CTileSet* tileSet, bool owned, int32_t position)
{
    if (GetTileSetCount() >= kMaxTileSets) return false;
    return g_tileSets.Insert(tileSet, owned ? 1 : 0, static_cast<uint32_t>(position));
}

CTileSet* GetTileSet(int32_t index)
{
    return index < 0 ? nullptr : g_tileSets.Get(static_cast<uint32_t>(index));
}

int32_t FindTileSetIndex(const char* name)
{
    if (!name) return -1;
    for (int32_t i = GetTileSetCount() - 1; i >= 0; --i) {
        const CTileSet* tileSet = GetTileSet(i);
        if (!tileSet) continue;
        const CStringBuf candidate = tileSet->GetName();
        if (std::strcmp(candidate.Text() ? candidate.Text() : "", name) == 0) return i;
    }
    return -1;
}

int32_t GetTileSetCount() { return static_cast<int32_t>(g_tileSets.Count()); }

void RemoveAllTileSets()
{
    g_tileSets.RemoveAll();
    g_currentTileSet = nullptr;
}
