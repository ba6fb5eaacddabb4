/*
 * Renames a layer or a map, with Undo running the same path with the two names swapped. Rename
 * picks the registry by element kind, and each branch checks both names, renames the element and
 * only then updates the page, so a refused rename leaves the page untouched.
 */
#include "mapeditor/change_element_name_command.h"

#include "foundation/string_buf.h"
#include "mapeditor/layer_snapshot_history.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_page.h"
#include "mapeditor/tile_map_registry.h"

CChangeElementNameCommand::CChangeElementNameCommand(CMapPage* page, int32_t elementKind, std::string oldName,
                                                     std::string newName, int32_t undoable)
    : CMapEditCommand(page, "MapEditor : Change element name", undoable), m_elementKind(elementKind),
      m_oldName(std::move(oldName)), m_newName(std::move(newName))
{
}

int32_t CChangeElementNameCommand::Execute()
{
    return Rename(m_oldName, m_newName);
}

int32_t CChangeElementNameCommand::Undo()
{
    return Rename(m_newName, m_oldName);
}

int32_t CChangeElementNameCommand::Rename(const std::string& from, const std::string& to)
{
    switch (m_elementKind) {
    case kLayer:
        return RenameLayer(from, to);
    case kMap:
        return RenameMap(from, to);
    // An unknown kind changes nothing and counts as failure.
    default:
        return 0;
    }
}

int32_t CChangeElementNameCommand::RenameLayer(const std::string& from, const std::string& to)
{
    CMapLayer* layer = FindMapLayer(from.c_str());
    // The new name must be free across all layers, so renaming a layer to its own name is refused
    // as well.
    if (!layer || FindMapLayerIndex(to.c_str()) != -1 || !layer->SetName(to.c_str())) return 0;
    // The layer's undo snapshots are found by its name: they follow it.
    RenameLayerSnapshotHistory(from, to);
    // Without a page the rename still stands and returns 1; only the display updates are skipped.
    if (CMapPage* page = Page()) {
        page->RenameLayerItem(from.c_str(), to.c_str());
        page->Invalidate(true);
        const CStringBuf names[2] = {CStringBuf(from.c_str()), CStringBuf(to.c_str())};
        // The layer already carries its new name here, so its index is looked up under that one.
        page->NotifyLayerName(FindMapLayerIndex(to.c_str()), names);
    }
    return 1;
}

int32_t CChangeElementNameCommand::RenameMap(const std::string& from, const std::string& to)
{
    CTileMap* map = FindTileMap(from.c_str());
    if (!map || FindTileMapIndex(to.c_str()) != -1 || !map->SetName(to.c_str())) return 0;
    if (CMapPage* page = Page()) {
        page->RenameMapItem(from.c_str(), to.c_str());
        page->Invalidate(true);
        // Old name first, new name second; on Undo the pair arrives reversed.
        const CStringBuf names[2] = {CStringBuf(from.c_str()), CStringBuf(to.c_str())};
        page->NotifyMapName(FindTileMapIndex(to.c_str()), names);
    }
    return 1;
}
