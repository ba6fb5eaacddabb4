#pragma once
#include "app/maps/map_tree_view.h"

#include <QPersistentModelIndex>

class QMimeData;

// "AvailableLayersView": every layer under the root "Available layers". A click on a layer's label
// selects the layer; dragging it carries the layer's index to the current map tree (a QDrag under
// a private MIME type); its label is renamed in place through a "Change element name" command; a
// right click beside the labels offers "Create new layer...". It takes the highlight colour when a
// layer was selected last.
class CAvailableLayersView : public CMapTreeView
{
    Q_OBJECT

public:
    static constexpr const char* kRootText = "Available layers";
    // Drag payload: the layer's index in g_mapLayers as 4 bytes, little-endian.
    static constexpr const char* kLayerIndexMimeType = "application/x-quillmere-map-layer-index";

    explicit CAvailableLayersView(CMapPage* page, QWidget* parent = nullptr);

    // Only the root item is left.
    void ResetTree();
    // Appends an item under the root and expands the root.
    QTreeWidgetItem* AddLayerItem(const char* name);
    bool RemoveLayerItem(const char* name) { return RemoveRootChild(name); }
    bool RenameLayerItem(const char* oldName, const char* newName) { return RenameRootChild(oldName, newName); }
    // For an item with a parent: the page selects the layer its text names ("This layer doesn't
    // exist" when none does).
    void SelectLayerItem(QTreeWidgetItem* item);

    static QMimeData* MakeLayerMimeData(int32_t layerIndex);
    // False when the data holds no layer index.
    static bool ReadLayerIndex(const QMimeData* data, int32_t* layerIndex);

protected:
    bool OnRenameItem(const QString& oldText, const QString& newText) override;
    void OnLeftButtonDown(QPoint position, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) override;
    void OnRightButtonDown(QPoint position) override;
    void OnNotice(const CMapNoticeEvent& notice) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void StartLayerDrag(QTreeWidgetItem* item);

    // A left press on a layer's label that becomes a drag once the pointer moves far enough.
    QPersistentModelIndex m_dragCandidate;
    QPoint m_dragStart;
    bool m_dragPending = false;
};
