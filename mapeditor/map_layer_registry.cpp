/*
 * Defines the global list of layers and forwards each registry function to one shared template,
 * CNamedRegistry, bound at compile time to that list and to g_activeLayer; the functions here add
 * no checks or state of their own.
 */
#include "mapeditor/map_layer_registry.h"

#include "mapeditor/map_selection.h"
#include "mapeditor/named_registry.h"

COwnedPtrArray<CMapLayer> g_mapLayers;

namespace {
using Layers = CNamedRegistry<CMapLayer, g_mapLayers, g_activeLayer>;
} // namespace

bool AddMapLayer(CMapLayer* layer, bool owned, int32_t position) { return Layers::Add(layer, owned, position); }

bool RemoveMapLayer(CMapLayer* layer) { return Layers::Remove(layer); }

void RemoveAllMapLayers() { Layers::RemoveAll(); }

CMapLayer* GetMapLayer(int32_t index) { return Layers::Get(index); }

int32_t GetMapLayerCount() { return Layers::Count(); }

int32_t FindMapLayerIndex(const char* name) { return Layers::FindIndex(name); }

CMapLayer* FindMapLayer(const char* name) { return Layers::Find(name); }

std::string MakeUniqueLayerName(const char* base) { return Layers::MakeUniqueName(base); }
