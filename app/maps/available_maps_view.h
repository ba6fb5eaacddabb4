#pragma once
#include "app/maps/map_tree_view.h"

// "AvailableMapsView": every map under the root "Available maps". A click on a map's label selects
// the map (the map view and the current map tree follow); its label is renamed in place through a
// "Change element name" command; a right click beside the labels offers "Create new map...". It
// takes the highlight colour when a map was selected last, and relabels the maps' entries when a
// layer is renamed.
class CAvailableMapsView : public CMapTreeView
{
    Q_OBJECT

public:
    static constexpr const char* kRootText = "Available maps";

    explicit CAvailableMapsView(CMapPage* page, QWidget* parent = nullptr);

    void ResetTree();
    // Appends an item under the root and expands the root.
    QTreeWidgetItem* AddMapItem(const char* name);
    bool RenameMapItem(const char* oldName, const char* newName) { return RenameRootChild(oldName, newName); }
    // For an item with a parent: the page selects the map its text names ("This map doesn't exist"
    // when none does).
    void SelectMapItem(QTreeWidgetItem* item);

protected:
    bool OnRenameItem(const QString& oldText, const QString& newText) override;
    void OnLeftButtonDown(QPoint position, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) override;
    void OnRightButtonDown(QPoint position) override;
    void OnNotice(const CMapNoticeEvent& notice) override;
};
