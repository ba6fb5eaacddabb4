/*
 * Keeps a tree of layer names and turns mouse actions on it into calls to the page. Items are
 * resolved by their text, so each action looks the name up again with FindMapLayerIndex and works
 * with the index found at that moment. A left press only arms a candidate; the moves and the
 * release that follow decide between a drag and a plain selection. The highlight is set from the
 * page's notices in OnNotice, not from the click itself.
 */
#include "app/maps/available_layers_view.h"

#include "app/maps/map_notice_event.h"
#include "foundation/message_service.h"
#include "foundation/string_table.h"
#include "history/workspace_history.h"
#include "mapeditor/change_element_name_command.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_page_logic.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QtEndian>

#include <memory>
#include <new>

CAvailableLayersView::CAvailableLayersView(CMapPage* page, QWidget* parent)
    : CMapTreeView(page, parent, true, false)
{
    CreateTree(QString::fromLatin1(kRootText));
}

void CAvailableLayersView::ResetTree()
{
    // An armed press refers to an item that clear() deletes, so it is dropped first.
    m_dragPending = false;
    clear();
    CreateTree(QString::fromLatin1(kRootText));
}

QTreeWidgetItem* CAvailableLayersView::AddLayerItem(const char* name)
{
    return AppendRootChild(name);
}

void CAvailableLayersView::SelectLayerItem(QTreeWidgetItem* item)
{
    // The root item has no parent and stands for no layer.
    if (!item || !item->parent()) return;
    const int32_t index = FindMapLayerIndex(ToName(item->text(0)).c_str());
    if (index == -1) {
        GetMessageService().ShowString(IDS_LAYER_MISSING);
        return;
    }
    if (Page()) Page()->SelectLayer(index);
}

QMimeData* CAvailableLayersView::MakeLayerMimeData(int32_t layerIndex)
{
    QByteArray bytes(4, '\0');
    // The byte order is fixed whatever the machine uses: index 258 is stored as 02 01 00 00.
    qToLittleEndian<qint32>(layerIndex, bytes.data());
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kLayerIndexMimeType), bytes);
    return data;
}

bool CAvailableLayersView::ReadLayerIndex(const QMimeData* data, int32_t* layerIndex)
{
    if (!data || !data->hasFormat(QString::fromLatin1(kLayerIndexMimeType))) return false;
    const QByteArray bytes = data->data(QString::fromLatin1(kLayerIndexMimeType));
    // The read below takes four bytes without knowing the length, so any other size is refused. On
    // failure the caller's index is left untouched.
    if (bytes.size() != 4) return false;
    *layerIndex = qFromLittleEndian<qint32>(bytes.constData());
    return true;
}

bool CAvailableLayersView::OnRenameItem(const QString& oldText, const QString& newText)
{
    const std::string oldName = ToName(oldText);
    const std::string newName = ToName(newText);
    if (newName.empty()) return false; // a layer is found by its name
    // The lookup does not leave out the layer being renamed, so a name equal to the old one is
    // refused here too.
    if (FindMapLayerIndex(newName.c_str()) != -1) {
        GetMessageService().ShowString(IDS_LAYER_EXISTS);
        return false;
    }
    if (FindMapLayerIndex(oldName.c_str()) == -1) return false;
    return RecordRename(CChangeElementNameCommand::kLayer, oldName, newName);
}

void CAvailableLayersView::OnLeftButtonDown(QPoint position, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    m_dragPending = false;
    const Hit hit = HitTest(position);
    // The buttons are compared for equality, so a left press while another button is held arms
    // nothing.
    if (!hit.onLabel || buttons != Qt::LeftButton || (modifiers & (Qt::ShiftModifier | Qt::ControlModifier))) return;
    if (FindMapLayerIndex(ToName(hit.item->text(0)).c_str()) == -1) return;
    // A persistent index turns invalid when its row is removed, where a kept item pointer would
    // dangle. The move and release handlers test it before use.
    m_dragCandidate = QPersistentModelIndex(indexFromItem(hit.item));
    m_dragStart = position;
    m_dragPending = true;
}

void CAvailableLayersView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragPending) {
        // The button went up without this view seeing the release, so the armed press is stale.
        if (!(event->buttons() & Qt::LeftButton)) {
            m_dragPending = false;
        } else if ((event->position().toPoint() - m_dragStart).manhattanLength() >= QApplication::startDragDistance()) {
            // Manhattan length adds both axes: with a start distance of 10, a move of 6 across and
            // 4 down is enough. The press is disarmed before the drag starts, so that later mouse
            // events cannot use it a second time.
            m_dragPending = false;
            if (m_dragCandidate.isValid()) StartLayerDrag(itemFromIndex(m_dragCandidate));
            event->accept();
            return;
        }
    }
    CMapTreeView::mouseMoveEvent(event);
}

void CAvailableLayersView::mouseReleaseEvent(QMouseEvent* event)
{
    // Taken before the flag is cleared, and acted on only after the base class has handled the
    // release.
    const bool click = m_dragPending && event->button() == Qt::LeftButton;
    m_dragPending = false;
    CMapTreeView::mouseReleaseEvent(event);
    // The button came up before the pointer moved: the drag ended without a drop.
    if (click && m_dragCandidate.isValid()) SelectLayerItem(itemFromIndex(m_dragCandidate));
}

void CAvailableLayersView::StartLayerDrag(QTreeWidgetItem* item)
{
    if (!item) return;
    const int32_t index = FindMapLayerIndex(ToName(item->text(0)).c_str());
    if (index == -1) return;
    // The tree may change while the drag runs, so the item is found again through this index
    // afterwards and not through the pointer.
    const QPersistentModelIndex dragged(indexFromItem(item));
    auto* drag = new QDrag(this);
    drag->setMimeData(MakeLayerMimeData(index));
    // The label is cut to the visible area. One that is scrolled out gives an empty rectangle, and
    // the drag then goes without a picture.
    const QRect label = LabelRect(item) & viewport()->rect();
    if (!label.isEmpty()) drag->setPixmap(viewport()->grab(label));
    const Qt::DropAction result = RunDrag(*drag, Qt::LinkAction); // deletes the drag later
    // An ignored drag was dropped nowhere useful, so it counts as a click on the layer.
    if (result == Qt::IgnoreAction && dragged.isValid()) SelectLayerItem(itemFromIndex(dragged));
}

void CAvailableLayersView::OnRightButtonDown(QPoint position)
{
    if (HitTest(position).onLabel) return;
    if (RunOneCommandPopup(IDS_CREATE_NEW_LAYER, kCmdCreateLayer, position) == kCmdCreateLayer && Page())
        Page()->CreateNewLayer(std::nullopt, std::nullopt);
}

void CAvailableLayersView::OnNotice(const CMapNoticeEvent& notice)
{
    switch (notice.Message()) {
    case WM_MAP_LAYER_SELECTED:
        // An index of -1 changes neither the current item nor the highlight.
        if (notice.WParam() != -1) {
            if (CMapLayer* layer = GetMapLayer(notice.WParam())) {
                if (QTreeWidgetItem* item = FindRootChild(FromName(layer->GetName()))) setCurrentItem(item);
            }
            // Set even when no layer or item was found for the index.
            SetHighlighted(true);
        }
        break;
    case WM_MAP_MAP_SELECTED:
        if (notice.WParam() != -1) SetHighlighted(false);
        break;
    default:
        break;
    }
}
