#include "mapeditor/map_layer_registry.h"

#include "mapeditor/map_selection.h"

#include <cstring>

COwnedPtrArray<CMapLayer> g_mapLayers;

bool AddMapLayer(CMapLayer* layer, bool owned, int32_t position)
{
    return g_mapLayers.Insert(layer, owned ? 1 : 0, static_cast<uint32_t>(position));
}

bool RemoveMapLayer(CMapLayer* layer)
{
    if (!layer || g_mapLayers.IndexOf(layer) == COwnedPtrArray<CMapLayer>::kEnd) return false;
    if (g_activeLayer == layer) g_activeLayer = nullptr;
    return g_mapLayers.Remove(layer);
}

void RemoveAllMapLayers()
{
    g_mapLayers.RemoveAll();
    g_activeLayer = nullptr;
}

CMapLayer* GetMapLayer(int32_t index)
{
    return index < 0 ? nullptr : g_mapLayers.Get(static_cast<uint32_t>(index));
}

int32_t GetMapLayerCount() { return static_cast<int32_t>(g_mapLayers.Count()); }

int32_t FindMapLayerIndex(const char* name)
{
    if (!name) return -1;
    for (int32_t i = GetMapLayerCount() - 1; i >= 0; --i)
        if (const CMapLayer* layer = GetMapLayer(i); layer && std::strcmp(layer->GetName(), name) == 0) return i;
    return -1;
}

CMapLayer* FindMapLayer(const char* name) { return GetMapLayer(FindMapLayerIndex(name)); }

std::string MakeUniqueLayerName(const char* base)
{
    const std::string stem = std::string(base ? base : "").substr(0, 255);
    std::string candidate = stem;
    for (int32_t n = 1; FindMapLayerIndex(candidate.c_str()) != -1; ++n) candidate = stem + std::to_string(n);
    return candidate;
}
