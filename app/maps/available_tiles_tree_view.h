#pragma once
#include "app/maps/map_tree_view.h"

// "AvailableTilesTreeView": every imported tile set under the root "Available tiles". Selecting an
// item shows its tile set in the current tiles view; a right click beside the labels offers
// "Import new tiles...". No renaming, no dragging.
class CAvailableTilesTreeView : public CMapTreeView
{
    Q_OBJECT

public:
    static constexpr const char* kRootText = "Available tiles";

    explicit CAvailableTilesTreeView(CMapPage* page, QWidget* parent = nullptr);

    void ResetTree();
    // Appends an item under the root and expands the root. (The Maps page then selects the new tile
    // set, as SelectTileSetItem of the new item would.)
    QTreeWidgetItem* AddTileSetItem(const char* name);
    // The page selects the tile set the item's text names ("This file doesn't exist" when none
    // does); the root item or no item selects none (-1).
    void SelectTileSetItem(QTreeWidgetItem* item);

protected:
    void OnSelectionChanged(QTreeWidgetItem* item) override;
    void OnRightButtonDown(QPoint position) override;
};
