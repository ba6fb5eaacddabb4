#pragma once
#include "foundation/owned_ptr_array.h"
#include "mapeditor/tile_map.h"

#include <cstdint>
#include <string>

// Every map of the workspace, found by name like the layers (last match wins).
extern COwnedPtrArray<CTileMap> g_tileMaps;

// Appends map (then moves it to position unless position is -1); false when the list cannot grow.
bool AddTileMap(CTileMap* map, bool owned, int32_t position = -1);
// Removes map, destroying it when owned; when it was the current map there is no current map.
bool RemoveTileMap(CTileMap* map);
// Removes every map and clears g_currentMap.
void RemoveAllTileMaps();
// Null when index is out of range.
CTileMap* GetTileMap(int32_t index);
int32_t GetTileMapCount();
int32_t FindTileMapIndex(const char* name);
CTileMap* FindTileMap(const char* name);

// The first of base (cut to 255 characters), base1, base2, ... that names no map.
std::string MakeUniqueMapName(const char* base);
