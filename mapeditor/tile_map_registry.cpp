/*
 * Gives the workspace's maps their lookup, naming and removal by forwarding each call to the
 * shared registry template, bound here to the map list and the current-map selection.
 */
#include "mapeditor/tile_map_registry.h"

#include "mapeditor/map_selection.h"
#include "mapeditor/named_registry.h"

// Serves as a template argument below, so it must keep static storage duration.
COwnedPtrArray<CTileMap> g_tileMaps;

namespace {
using Maps = CNamedRegistry<CTileMap, g_tileMaps, g_currentMap>;
} // namespace

bool AddTileMap(CTileMap* map, bool owned, int32_t position) { return Maps::Add(map, owned, position); }

bool RemoveTileMap(CTileMap* map) { return Maps::Remove(map); }

void RemoveAllTileMaps() { Maps::RemoveAll(); }

CTileMap* GetTileMap(int32_t index) { return Maps::Get(index); }

int32_t GetTileMapCount() { return Maps::Count(); }

int32_t FindTileMapIndex(const char* name) { return Maps::FindIndex(name); }

CTileMap* FindTileMap(const char* name) { return Maps::Find(name); }

std::string MakeUniqueMapName(const char* base) { return Maps::MakeUniqueName(base); }
