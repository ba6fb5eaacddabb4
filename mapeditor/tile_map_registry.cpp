#include "mapeditor/tile_map_registry.h"

#include "mapeditor/map_selection.h"

#include <cstring>

COwnedPtrArray<CTileMap> g_tileMaps;

bool AddTileMap(CTileMap* map, bool owned, int32_t position)
{
    return g_tileMaps.Insert(map, owned ? 1 : 0, static_cast<uint32_t>(position));
}

bool RemoveTileMap(CTileMap* map)
{
    if (!map || g_tileMaps.IndexOf(map) == COwnedPtrArray<CTileMap>::kEnd) return false;
    if (g_currentMap == map) g_currentMap = nullptr;
    return g_tileMaps.Remove(map);
}

void RemoveAllTileMaps()
{
    g_tileMaps.RemoveAll();
    g_currentMap = nullptr;
}

CTileMap* GetTileMap(int32_t index)
{
    return index < 0 ? nullptr : g_tileMaps.Get(static_cast<uint32_t>(index));
}

int32_t GetTileMapCount() { return static_cast<int32_t>(g_tileMaps.Count()); }

int32_t FindTileMapIndex(const char* name)
{
    if (!name) return -1;
    for (int32_t i = GetTileMapCount() - 1; i >= 0; --i)
        if (const CTileMap* map = GetTileMap(i); map && std::strcmp(map->GetName(), name) == 0) return i;
    return -1;
}

CTileMap* FindTileMap(const char* name) { return GetTileMap(FindTileMapIndex(name)); }

std::string MakeUniqueMapName(const char* base)
{
    const std::string stem = std::string(base ? base : "").substr(0, 255);
    std::string candidate = stem;
    for (int32_t n = 1; FindTileMapIndex(candidate.c_str()) != -1; ++n) candidate = stem + std::to_string(n);
    return candidate;
}
