/*
 * Answers a plugin's queries from the editor's registries, writing into records the plugin
 * supplies. Each routine first checks the pointers and indexes it was given, then looks up the
 * object and assigns its name or path. That assignment is the last step that can fail, so the
 * plain fields after it are filled either together or not at all. Fields and entries are reached
 * through FindField, by map name and index.
 */
#include "plugins/plugin_host.h"

#include "foundation/file_watch_list.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/tile_map_registry.h"
#include "mapeditor/tile_set_registry.h"

using QmPlugin::CQMEntryQuery;
using QmPlugin::CQMFieldQuery;
using QmPlugin::CQMLayerInfo;
using QmPlugin::CQMMapInfo;
using QmPlugin::CQMTileSetInfo;

// GetLayerInfo hands out the editor's cells through a pointer cast, so both types must agree. This
// checks the size only: a change to the order or meaning of members has to be made in both.
static_assert(sizeof(QmPlugin::CMapCell) == sizeof(::CMapCell), "plugins read the editor's cells as they are");
static_assert(sizeof(QmPlugin::CNameString) == 2 * sizeof(void*), "a name is a table pointer and a text pointer");

namespace {

// With a count of 3 the indexes 0 to 2 pass; with a count of 0 none does.
bool InRange(int32_t index, int32_t count) { return index >= 0 && index < count; }

// The field of the query's map, or null when the map or field does not exist.
CMapField* FindField(const QmPlugin::CNameString& mapName, int32_t fieldIndex)
{
    // A name may hold no text, and the lookup needs one.
    if (!mapName.Text()) return nullptr;
    CTileMap* map = FindTileMap(mapName.Text());
    if (!map || !InRange(fieldIndex, map->GetFieldCount())) return nullptr;
    return map->GetField(fieldIndex);
}

} // namespace

// Without the leading "::" the call would find this member and recurse without end.
int32_t CPluginHost::GetTileSetCount() { return ::GetTileSetCount(); }

bool CPluginHost::GetTileSetInfo(int32_t index, CQMTileSetInfo* info)
{
    if (!info || !InRange(index, GetTileSetCount())) return false;
    const CTileSet* tileSet = GetTileSet(index);
    if (!tileSet || tileSet->IsMissing()) return false;
    CStringBuf fullPath;
    if (!GetFileWatchList().GetFullPath(tileSet->GetWatchId(), fullPath)) return false;
    if (!info->filePath.Assign(fullPath.TextOrEmpty())) return false;
    const sdm_cPicture picture = tileSet->getPicture();
    info->palette = picture.palette;
    info->pixels = picture.pixels;
    info->paletteCount = picture.paletteCount;
    info->width = picture.width;
    info->height = picture.height;
    info->pitch = picture.pitch;
    return true;
}

int32_t CPluginHost::GetLayerCount() { return GetMapLayerCount(); }

bool CPluginHost::GetLayerInfoByName(const QmPlugin::CNameString* name, CQMLayerInfo* info)
{
    if (!name || !name->Text()) return false;
    const int32_t index = FindMapLayerIndex(name->Text());
    // -1 means no layer has that name. A null info is caught by GetLayerInfo.
    return index != -1 && GetLayerInfo(index, info);
}

bool CPluginHost::GetLayerInfo(int32_t index, CQMLayerInfo* info)
{
    if (!info || !InRange(index, GetLayerCount())) return false;
    const CMapLayer* layer = GetMapLayer(index);
    if (!layer || !info->name.Assign(layer->GetName())) return false;
    info->width = layer->GetWidth();
    info->height = layer->GetHeight();
    // The plugin gets the editor's own rows, not a copy, so they are valid only as long as the
    // layer keeps them.
    info->lines = reinterpret_cast<const QmPlugin::CMapCell* const*>(layer->GetLines());
    return true;
}

int32_t CPluginHost::GetMapCount() { return GetTileMapCount(); }

bool CPluginHost::GetMapInfo(int32_t index, CQMMapInfo* info)
{
    if (!info || !InRange(index, GetMapCount())) return false;
    const CTileMap* map = GetTileMap(index);
    if (!map || !info->name.Assign(map->GetName())) return false;
    // Bounds the fieldIndex of later queries: 0 to fieldCount - 1.
    info->fieldCount = map->GetFieldCount();
    return true;
}

// The query itself is a copy; the result reaches the plugin through the entryCount pointer inside
// it.
bool CPluginHost::GetFieldEntryCount(CQMFieldQuery query)
{
    const CMapField* field = FindField(query.mapName, query.fieldIndex);
    if (!field || !query.entryCount) return false;
    *query.entryCount = field->GetEntryCount();
    return true;
}

bool CPluginHost::GetFieldEntryInfo(CQMEntryQuery query)
{
    const CMapField* field = FindField(query.mapName, query.fieldIndex);
    // The field must be found first, since its entry count is the bound for entryIndex.
    if (!field || !query.entry || !InRange(query.entryIndex, field->GetEntryCount())) return false;
    const CMapFieldEntry* entry = field->GetEntry(query.entryIndex);
    // The entry names its layer instead of giving an index; GetLayerInfoByName leads from that
    // name to the cells.
    if (!entry || !query.entry->layerName.Assign(entry->GetLayerName())) return false;
    query.entry->visible = entry->visible ? 1 : 0;
    query.entry->x = entry->x;
    query.entry->y = entry->y;
    return true;
}
