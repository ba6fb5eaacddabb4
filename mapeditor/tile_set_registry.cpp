#include "mapeditor/tile_set_registry.h"

#include "mapeditor/map_selection.h"
#include "mapeditor/named_registry.h"

COwnedPtrArray<CTileSet> g_tileSets;

namespace {
// Tile sets are never removed one by one (their indices are their identities): only the whole
// list goes, with RemoveAll.
using TileSets = CNamedRegistry<CTileSet, g_tileSets, g_currentTileSet>;
} // namespace

bool AddTileSet(CTileSet* tileSet, bool owned, int32_t position)
{
    if (GetTileSetCount() >= kMaxTileSets) return false;
    return TileSets::Add(tileSet, owned, position);
}

CTileSet* GetTileSet(int32_t index) { return TileSets::Get(index); }

int32_t FindTileSetIndex(const char* name) { return TileSets::FindIndex(name); }

int32_t GetTileSetCount() { return TileSets::Count(); }

void RemoveAllTileSets() { TileSets::RemoveAll(); }
