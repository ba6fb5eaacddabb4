#pragma once
#include "foundation/owned_ptr_array.h"
#include "mapeditor/map_layer.h"

#include <cstdint>
#include <string>

// Every layer of the workspace. Layers are found by name, scanning from the last to the first
// with an exact, case-sensitive comparison, so that with equal names the highest index wins.
extern COwnedPtrArray<CMapLayer> g_mapLayers;

// Appends layer (then moves it to position unless position is -1); false when the list cannot grow.
bool AddMapLayer(CMapLayer* layer, bool owned, int32_t position = -1);
// Removes layer, destroying it when owned; when it was the active layer there is no active layer.
bool RemoveMapLayer(CMapLayer* layer);
// Removes every layer and clears g_activeLayer.
void RemoveAllMapLayers();
// Null when index is out of range.
CMapLayer* GetMapLayer(int32_t index);
int32_t GetMapLayerCount();
int32_t FindMapLayerIndex(const char* name);
CMapLayer* FindMapLayer(const char* name);

// The first of base (cut to 255 characters), base1, base2, ... that names no layer.
std::string MakeUniqueLayerName(const char* base);
