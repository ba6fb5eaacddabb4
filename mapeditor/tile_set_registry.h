#pragma once
#include "foundation/owned_ptr_array.h"
#include "mapeditor/tile_set.h"

#include <cstdint>

// Every imported tile set. A tile set's index here is its identity: cells hold it in 16 bits, with
// 0xFFFF kept for the empty cell, so at most 65535 tile sets can be registered. The order never
// changes while cells refer to it; the registry is only ever emptied as a whole.
extern COwnedPtrArray<CTileSet> g_tileSets;

constexpr int32_t kMaxTileSets = 0xFFFF;

// Appends tileSet, then moves it to position unless position is -1. False when the registry cannot
// grow or already holds kMaxTileSets tile sets.
bool AddTileSet(CTileSet* tileSet, bool owned, int32_t position = -1);
// Null when index is out of range.
CTileSet* GetTileSet(int32_t index);
// Index of the tile set whose GetName equals name byte for byte, scanning from the last to the
// first so that with equal names the highest index wins; -1 when none.
int32_t FindTileSetIndex(const char* name);
int32_t GetTileSetCount();
// Destroys every tile set and clears g_currentTileSet.
void RemoveAllTileSets();
