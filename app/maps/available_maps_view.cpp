/*
 * Keeps a tree of map names and passes clicks, renames and the create command on to the page or to
 * a recorded rename. Items are resolved by their text through FindTileMapIndex at each use.
 * Nothing is dragged from here, so a press on a label selects at once. OnNotice then brings the
 * current item and the highlight in line with the page, and it also carries layer renames into the
 * maps themselves.
 */
#include "app/maps/available_maps_view.h"

#include "app/maps/map_notice_event.h"
#include "foundation/message_service.h"
#include "foundation/string_buf.h"
#include "foundation/string_table.h"
#include "history/workspace_history.h"
#include "mapeditor/change_element_name_command.h"
#include "mapeditor/map_page_logic.h"
#include "mapeditor/tile_map_registry.h"

#include <memory>
#include <new>

CAvailableMapsView::CAvailableMapsView(CMapPage* page, QWidget* parent)
    : CMapTreeView(page, parent, true, false)
{
    CreateTree(QString::fromLatin1(kRootText));
}

void CAvailableMapsView::ResetTree()
{
    // This removes the root as well, so the root has to be created again.
    clear();
    CreateTree(QString::fromLatin1(kRootText));
}

QTreeWidgetItem* CAvailableMapsView::AddMapItem(const char* name)
{
    return AppendRootChild(name);
}

void CAvailableMapsView::SelectMapItem(QTreeWidgetItem* item)
{
    // The root item has no parent and stands for no map.
    if (!item || !item->parent()) return;
    const int32_t index = FindTileMapIndex(ToName(item->text(0)).c_str());
    if (index == -1) {
        GetMessageService().ShowString(IDS_MAP_MISSING);
        return;
    }
    if (Page()) Page()->SelectMap(index);
}

bool CAvailableMapsView::OnRenameItem(const QString& oldText, const QString& newText)
{
    const std::string oldName = ToName(oldText);
    const std::string newName = ToName(newText);
    if (newName.empty()) return false; // a map is found by its name
    // Names must stay unique, because selecting and renaming tell maps apart by name alone.
    if (FindTileMapIndex(newName.c_str()) != -1) {
        GetMessageService().ShowString(IDS_MAP_EXISTS);
        return false;
    }
    // The old name must still belong to a map, or there is nothing to record a rename for.
    if (FindTileMapIndex(oldName.c_str()) == -1) return false;
    return RecordRename(CChangeElementNameCommand::kMap, oldName, newName);
}

void CAvailableMapsView::OnLeftButtonDown(QPoint position, Qt::MouseButtons, Qt::KeyboardModifiers)
{
    const Hit hit = HitTest(position);
    if (hit.onLabel) SelectMapItem(hit.item);
}

void CAvailableMapsView::OnRightButtonDown(QPoint position)
{
    if (HitTest(position).onLabel) return;
    // Any result other than the create command, such as a dismissed menu, does nothing.
    if (RunOneCommandPopup(IDS_CREATE_NEW_MAP, kCmdCreateMap, position) == kCmdCreateMap && Page())
        Page()->CreateNewMap(std::nullopt);
}

void CAvailableMapsView::OnNotice(const CMapNoticeEvent& notice)
{
    switch (notice.Message()) {
    case WM_MAP_LAYER_SELECTED:
        if (notice.WParam() != -1) SetHighlighted(false);
        break;
    case WM_MAP_MAP_SELECTED:
        // With -1 the current item and the highlight stay as they are.
        if (notice.WParam() != -1) {
            if (CTileMap* map = GetTileMap(notice.WParam())) {
                if (QTreeWidgetItem* item = FindRootChild(FromName(map->GetName()))) setCurrentItem(item);
            }
            SetHighlighted(true);
        }
        break;
    case WM_MAP_LAYER_NAME_CHANGED:
        // The maps name layers: every entry of every map that named the old name names the new one.
        if (const CStringBuf* names = notice.Names()) {
            // The old name is names[0] and the new one names[1]. The loop covers every registered
            // map, not just the selected one, since an entry left with the old name would no
            // longer match its layer.
            for (int32_t i = 0; i < GetTileMapCount(); ++i)
                GetTileMap(i)->RenameLayerReferences(names[0].TextOrEmpty(), names[1].TextOrEmpty());
        }
        break;
    default:
        break;
    }
}
