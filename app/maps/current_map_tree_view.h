#pragma once
#include "app/maps/map_tree_view.h"

#include <QIcon>

class CTileMap;

// "CurrentMapTreeView": the current map as a tree. Under the root "Current Map : <name>" each field
// is an item "Used layers : Field <i>" holding one item per entry whose layer exists, in drawing
// order, with an eye (open: visible, closed: hidden) and the active entry in bold; then "Attached
// elements" with "Map's palette". Clicking an entry makes it the active one, clicking its eye shows
// or hides it, dragging it onto another entry or a field reorders the map (which the map view then
// shows, as after a click), and layers dropped from the layers tree are linked into the map. It
// takes the highlight colour when a map was selected last and follows renamed maps and layers, and
// layers created or deleted (undone or redone).
class CCurrentMapTreeView : public CMapTreeView
{
    Q_OBJECT

public:
    // What an item stands for, told by its text.
    enum ItemKind : int32_t {
        kFieldItem = 0,    // "Used layers : Field <i>"
        kLayerItem = 1,    // an entry: the text is a layer's name
        kAttachedItem = 2, // "Attached elements"
        kPaletteItem = 3,  // "Map's palette"
        kOtherItem = 4,    // the root, or anything else
    };
    // Popup command of a layer item.
    static constexpr int32_t kCmdSetActiveLayer = 110;
    // The eye images (10x10), in the application's resources.
    static constexpr const char* kEyeOpenImage = ":/quillmere/eye_open.xpm";
    static constexpr const char* kEyeClosedImage = ":/quillmere/eye_closed.xpm";

    explicit CCurrentMapTreeView(CMapPage* page, QWidget* parent = nullptr);

    // Rebuilds every item from map (the root "Current Map : None" alone for null); asking the map
    // for its active entry makes that entry's layer the active layer.
    bool BuildFromMap(CTileMap* map);
    // A layer of that name came or went (created, deleted, or either of them undone or redone):
    // when the current map names it, its entries get or lose their items at once.
    void FollowLayer(const char* layerName);
    // The item's kind; index receives the field index of a field item and the layer index of a
    // layer item.
    int32_t GetItemKind(const QTreeWidgetItem* item, int32_t* index = nullptr) const;
    // Field and entry of a layer item under a field item in the current map: the entry shown at
    // that place (entries whose layer is missing have no item, and an item being moved holds no
    // place). False for any other item.
    bool GetEntryOfItem(const QTreeWidgetItem* item, int32_t* field, int32_t* entry) const;
    // An item for the layer under parent at position (-1 last) with the eye of its entry; null when
    // the name is no layer's.
    QTreeWidgetItem* InsertLayerItem(const char* layerName, QTreeWidgetItem* parent, int position);
    // Makes the item's entry the current map's active entry, visible, then rebuilds and tells the
    // page (SelectEntry).
    void SetActiveFromItem(QTreeWidgetItem* item);
    // The tree's commands: "Set as active layer" (110) and "View map's palette" (32791, which shows
    // nothing). False for any other command.
    bool HandleCommand(int32_t command);

    QIcon EyeIcon(bool visible) const { return m_eyes[visible ? 0 : 1]; }

protected:
    bool CanDragItem(QTreeWidgetItem* item) override;
    int32_t GetDropKind(QTreeWidgetItem* item) override;
    void OnItemMoved(QTreeWidgetItem* newItem, QTreeWidgetItem* oldItem) override;
    void OnLeftButtonDown(QPoint position, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) override;
    void OnRightButtonDown(QPoint position) override;
    void OnNotice(const CMapNoticeEvent& notice) override;

    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Links the layer into the current map at the item under a viewport point.
    void DropLayer(int32_t layerIndex, QPoint position);
    void RepaintPage();

    QIcon m_eyes[2];
    // The copy made by a drag, while the entries of the move are looked up: it holds no place.
    const QTreeWidgetItem* m_movingCopy = nullptr;
};
