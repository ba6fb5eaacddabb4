/*
 * Lists tile sets by name and turns a change of the tree's selection into a page call, so it does
 * not depend on how the item was reached. The text of the item is looked up for its index each
 * time.
 */
#include "app/maps/available_tiles_tree_view.h"

#include "foundation/message_service.h"
#include "foundation/string_table.h"
#include "mapeditor/map_page_logic.h"
#include "mapeditor/tile_set_registry.h"

CAvailableTilesTreeView::CAvailableTilesTreeView(CMapPage* page, QWidget* parent)
    : CMapTreeView(page, parent, false, false)
{
    CreateTree(QString::fromLatin1(kRootText));
}

void CAvailableTilesTreeView::ResetTree()
{
    clear();
    CreateTree(QString::fromLatin1(kRootText));
}

QTreeWidgetItem* CAvailableTilesTreeView::AddTileSetItem(const char* name)
{
    return AppendRootChild(name);
}

void CAvailableTilesTreeView::SelectTileSetItem(QTreeWidgetItem* item)
{
    if (!Page()) return;
    // A missing item and the root both clear the page's choice.
    if (!item || !item->parent()) {
        Page()->SelectTileSet(-1);
        return;
    }
    const int32_t index = FindTileSetIndex(ToName(item->text(0)).c_str());
    // A name without a tile set only brings up the message; the page is not called and its earlier
    // selection stands.
    if (index == -1) {
        GetMessageService().ShowString(IDS_FILE_MISSING);
        return;
    }
    Page()->SelectTileSet(index);
}

void CAvailableTilesTreeView::OnSelectionChanged(QTreeWidgetItem* item)
{
    SelectTileSetItem(item);
}

void CAvailableTilesTreeView::OnRightButtonDown(QPoint position)
{
    if (HitTest(position).onLabel) return;
    // The command goes to the map page, which imports.
    if (RunOneCommandPopup(IDS_IMPORT_NEW_TILES, kCmdImportTiles, position) == kCmdImportTiles && Page())
        Page()->ImportTiles(nullptr);
}
