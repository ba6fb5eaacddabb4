/*
 * Shows the current map as a tree and turns clicks, drags and drops on its items into changes of
 * that map. GetItemKind tells what an item stands for from its text, and GetEntryOfItem works out
 * its entry from its place among its siblings, so texts and item order must keep matching the map.
 * Clicks change the map first and then call BuildFromMap, which recreates the items, so an item
 * pointer must not be used after a rebuild. Moves and drops patch the tree in place instead, and
 * there the order of map edits, lookups and item insertion matters.
 */
#include "app/maps/current_map_tree_view.h"

#include "app/shell/app_resources.h"
#include "app/maps/available_layers_view.h"
#include "app/maps/map_notice_event.h"
#include "foundation/message_service.h"
#include "foundation/string_buf.h"
#include "foundation/string_table.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_page_logic.h"
#include "mapeditor/map_selection.h"
#include "mapeditor/tile_map_registry.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPixmap>

namespace {

// Latin-1 turns each byte of the table's text into one character, so no text can fail to convert.
QString Text(uint32_t id)
{
    return QString::fromLatin1(LoadText(id));
}

// Compares addresses in the registry. A map that is not registered gives -1, which the callers
// pass on to the page unchanged.
int32_t IndexOfMap(const CTileMap* map)
{
    for (int32_t i = 0; i < GetTileMapCount(); ++i)
        if (GetTileMap(i) == map) return i;
    return -1;
}

// The decimal number at the end of text; -1 when it ends with no digit.
int32_t TrailingNumber(const QString& text)
{
    // Walks back over the digits: in "Field 12" start goes from 8 down to 6, and mid(6) gives
    // "12".
    int start = int(text.size());
    while (start > 0 && text[start - 1].isDigit()) --start;
    if (start == int(text.size())) return -1;
    bool ok = false;
    const int32_t number = text.mid(start).toInt(&ok);
    // A run of digits too long for an int makes toInt fail and gives -1 as well.
    return ok ? number : -1;
}

} // namespace

CCurrentMapTreeView::CCurrentMapTreeView(CMapPage* page, QWidget* parent)
    : CMapTreeView(page, parent, false, true)
{
    // The tree has its root before the images are tried, so a failed load costs only the eyes.
    CreateTree(Text(IDS_CURRENT_MAP_NONE));
    // Must come before the pixmaps: they are read from resource paths, and a path that is not
    // registered yet loads as a null pixmap.
    InitAppResources();
    const QPixmap open(QString::fromLatin1(kEyeOpenImage));
    const QPixmap closed(QString::fromLatin1(kEyeClosedImage));
    // Both images are needed. If either is missing both icons stay empty, so the tree never shows
    // an eye for one state only.
    if (open.isNull() || closed.isNull()) {
        GetMessageService().ShowString(IDS_CANT_LOAD_MAP_TREE_BITMAPS);
    } else {
        m_eyes[0] = QIcon(open);
        m_eyes[1] = QIcon(closed);
    }
    setIconSize(QSize(10, 10));
    // Layers dropped from the layers tree.
    setAcceptDrops(true);
    // The item area of a scrolling view is its viewport, a widget of its own, so it has to accept
    // drops as well.
    viewport()->setAcceptDrops(true);
}

// ---------------------------------------------------------------------------------------------
// Items

bool CCurrentMapTreeView::BuildFromMap(CTileMap* map)
{
    // Deletes all items. Any item pointer a caller still holds, even that of the item just
    // clicked, dangles from here on.
    clear();
    CreateTree(Text(IDS_CURRENT_MAP_NONE));
    QTreeWidgetItem* root = RootItem();
    if (!map) return true;
    root->setText(0, Text(IDS_CURRENT_MAP_PREFIX) + FromName(map->GetName()));
    int32_t activeField = -1;
    int32_t activeEntry = -1;
    // The result is not tested: the pair starts at -1, -1, which equals no i and j below, so no
    // item turns bold if the call leaves it alone.
    map->GetActiveEntry(activeField, activeEntry);
    const QString fieldText = Text(IDS_USED_LAYERS_FIELD);
    for (int32_t i = 0; i < map->GetFieldCount(); ++i) {
        // The field's number must stay at the end of the text, because GetItemKind reads it back
        // from there with TrailingNumber.
        QTreeWidgetItem* fieldItem = InsertItem(root, QStringLiteral("%1 %2").arg(fieldText).arg(i), -1);
        const CMapField* field = map->GetField(i);
        for (int32_t j = 0; field && j < field->GetEntryCount(); ++j) {
            const char* name = field->GetEntry(j)->GetLayerName();
            if (FindMapLayerIndex(name) == -1) continue; // a missing layer has no item
            // Items are appended in entry order, which is what lets GetEntryOfItem turn a place
            // back into an entry. The eye is looked up in g_currentMap rather than in map, so map
            // has to be the current one for the eyes to match.
            QTreeWidgetItem* item = InsertLayerItem(name, fieldItem, -1);
            if (item && i == activeField && j == activeEntry) {
                QFont bold = item->font(0);
                bold.setBold(true);
                item->setFont(0, bold);
            }
        }
    }
    QTreeWidgetItem* attached = InsertItem(root, Text(IDS_ATTACHED_ELEMENTS), -1);
    InsertItem(attached, Text(IDS_MAP_PALETTE), -1);
    root->setExpanded(true);
    for (int i = 0; i < root->childCount(); ++i) root->child(i)->setExpanded(true);
    return true;
}

void CCurrentMapTreeView::FollowLayer(const char* layerName)
{
    // Items stand for entries, so a layer that no entry names cannot change the tree and needs no
    // rebuild.
    if (g_currentMap && g_currentMap->FindLayerUse(layerName)) BuildFromMap(g_currentMap);
}

// The order of the tests matters, since the texts are searched for and not compared whole. index
// is written only for layer and field items, so callers set it to -1 beforehand.
int32_t CCurrentMapTreeView::GetItemKind(const QTreeWidgetItem* item, int32_t* index) const
{
    if (!item) return kOtherItem;
    const QString text = item->text(0);
    // Tested first because the root's text ends with the map's name, which may itself contain any
    // of the other texts.
    if (text.contains(Text(IDS_CURRENT_MAP_PREFIX))) return kOtherItem;
    if (text.contains(Text(IDS_ATTACHED_ELEMENTS))) return kAttachedItem;
    if (text.contains(Text(IDS_MAP_PALETTE))) return kPaletteItem;
    // The whole text must be a layer's name. This comes before the field test so that a layer
    // whose name contains the field text still counts as a layer.
    const int32_t layer = FindMapLayerIndex(ToName(text).c_str());
    if (layer != -1) {
        if (index) *index = layer;
        return kLayerItem;
    }
    if (text.contains(Text(IDS_USED_LAYERS_FIELD))) {
        if (index) *index = TrailingNumber(text);
        return kFieldItem;
    }
    return kOtherItem;
}

bool CCurrentMapTreeView::GetEntryOfItem(const QTreeWidgetItem* item, int32_t* field, int32_t* entry) const
{
    if (GetItemKind(item) != kLayerItem) return false;
    const QTreeWidgetItem* parent = item->parent();
    int32_t fieldIndex = -1;
    // A null parent counts as kOtherItem, so an item outside a field ends here with field and
    // entry untouched.
    if (GetItemKind(parent, &fieldIndex) != kFieldItem) return false;
    // The item's place among the entries shown: the item being moved and its copy hold none.
    int32_t place = 0;
    for (int i = 0; i < parent->childCount() && parent->child(i) != item; ++i) {
        const QTreeWidgetItem* sibling = parent->child(i);
        if (sibling != m_movingCopy && ItemData(sibling) != 1) ++place;
    }
    // Entries whose layer is missing have no item: the place-th shown entry, or past the last
    // entry when the item is placed after all of them.
    int32_t index = place;
    // With entries Sky, Lost and Ground, where Lost has no layer, the item of Ground has place 1.
    // The loop counts Sky as 0, skips Lost and stops at Ground, giving 2. Place 2 matches no shown
    // entry and gives the entry count, 3. Without a current map the plain place is returned.
    if (const CMapField* mapField = g_currentMap ? g_currentMap->GetField(fieldIndex) : nullptr) {
        index = mapField->GetEntryCount();
        int32_t shown = 0;
        for (int32_t j = 0; j < mapField->GetEntryCount(); ++j) {
            if (FindMapLayerIndex(mapField->GetEntry(j)->GetLayerName()) == -1) continue;
            if (shown++ == place) {
                index = j;
                break;
            }
        }
    }
    *field = fieldIndex;
    *entry = index;
    return true;
}

QTreeWidgetItem* CCurrentMapTreeView::InsertLayerItem(const char* layerName, QTreeWidgetItem* parent, int position)
{
    if (FindMapLayerIndex(layerName) == -1) return nullptr;
    // The item goes into the tree before its entry is looked up, because GetEntryOfItem works from
    // its place there. The map must therefore hold the entry before this is called; if none is
    // found, the item just gets no icon.
    QTreeWidgetItem* item = InsertItem(parent, FromName(layerName), position);
    int32_t field = -1;
    int32_t entry = -1;
    if (g_currentMap && GetEntryOfItem(item, &field, &entry)) {
        if (const CMapFieldEntry* found = g_currentMap->GetField(field) ? g_currentMap->GetField(field)->GetEntry(entry) : nullptr)
            item->setIcon(0, EyeIcon(found->visible != 0));
    }
    return item;
}

void CCurrentMapTreeView::SetActiveFromItem(QTreeWidgetItem* item)
{
    int32_t field = -1;
    int32_t entry = -1;
    CTileMap* map = g_currentMap;
    // A null item is no layer item either, so callers can pass an empty selection.
    if (GetItemKind(item) != kLayerItem || !map || !GetEntryOfItem(item, &field, &entry)) return;
    if (!map->SetActiveEntry(field, entry)) {
        GetMessageService().ShowString(IDS_CANT_SET_ACTIVE_LAYER);
        return;
    }
    // Done before the rebuild, so that the new item gets the open eye along with its bold text.
    map->GetField(field)->GetEntry(entry)->SetVisible(true);
    // item is deleted by this call; only the field and entry numbers can be used below.
    BuildFromMap(map);
    // Field in the high 16 bits, entry in the low 16: field 2 and entry 5 give 0x00020005. An
    // entry number above 65535 would run into the field's bits.
    if (Page()) Page()->SelectEntry(IndexOfMap(map), int32_t(uint32_t(field) << 16 | uint32_t(entry)));
}

bool CCurrentMapTreeView::HandleCommand(int32_t command)
{
    switch (command) {
    case kCmdSetActiveLayer:
        SetActiveFromItem(SelectedItem());
        return true;
    case kCmdViewMapPalette:
        return true; // the palette has no view
    default:
        return false;
    }
}

void CCurrentMapTreeView::RepaintPage()
{
    if (Page()) Page()->Invalidate(false);
}

// ---------------------------------------------------------------------------------------------
// Mouse

void CCurrentMapTreeView::OnLeftButtonDown(QPoint position, Qt::MouseButtons, Qt::KeyboardModifiers)
{
    // A press on the eye switches the entry's visibility, and a press on any item selects the
    // current map in the page. Whatever item is selected at the end then becomes the active entry.
    const Hit hit = HitTest(position);
    if (hit.item) {
        int32_t field = -1;
        int32_t entry = -1;
        if (hit.onIcon && g_currentMap && GetEntryOfItem(hit.item, &field, &entry)) {
            CMapField* mapField = g_currentMap->GetField(field);
            if (CMapFieldEntry* found = mapField ? mapField->GetEntry(entry) : nullptr) {
                found->SetVisible(found->visible == 0);
                // Shows the changed eye, but deletes hit.item, which must not be read again below.
                BuildFromMap(g_currentMap);
                RepaintPage();
            }
        }
        if (g_currentMap && Page()) Page()->SelectMap(IndexOfMap(g_currentMap));
    }
    // The selection is asked for afresh, since hit.item may be gone. Nothing happens when it holds
    // no layer item.
    SetActiveFromItem(SelectedItem());
}

void CCurrentMapTreeView::OnRightButtonDown(QPoint position)
{
    const Hit hit = HitTest(position);
    if (!hit.onLabel) return;
    // The clicked item has to become the current one first: HandleCommand acts on SelectedItem(),
    // not on the item that was hit.
    setCurrentItem(hit.item);
    int32_t chosen = 0;
    switch (GetItemKind(hit.item)) {
    case kPaletteItem:
        chosen = RunOneCommandPopup(IDS_VIEW_MAP_PALETTE, kCmdViewMapPalette, position);
        break;
    case kLayerItem: {
        // Greyed for the layer of the active entry.
        const CMapFieldEntry* active = g_currentMap ? g_currentMap->GetActiveEntryObject() : nullptr;
        // Names are compared, not entries, so the command is greyed on every entry that uses the
        // active entry's layer.
        const bool isActive = active && FromName(active->GetLayerName()) == hit.item->text(0);
        chosen = RunOneCommandPopup(IDS_SET_ACTIVE_LAYER, kCmdSetActiveLayer, position, !isActive);
        break;
    }
    default:
        return;
    }
    if (chosen != 0) HandleCommand(chosen);
}

// ---------------------------------------------------------------------------------------------
// Dragging entries inside the tree

bool CCurrentMapTreeView::CanDragItem(QTreeWidgetItem* item)
{
    return GetItemKind(item) == kLayerItem;
}

int32_t CCurrentMapTreeView::GetDropKind(QTreeWidgetItem* item)
{
    switch (GetItemKind(item)) {
    case kFieldItem:
        return 1;
    case kLayerItem:
        return 2;
    default:
        return 0;
    }
}

// Both items are still in the tree here. The old entry is looked up and copied, removed from its
// field, and only then is the place for the new one worked out.
void CCurrentMapTreeView::OnItemMoved(QTreeWidgetItem* newItem, QTreeWidgetItem* oldItem)
{
    int32_t sourceField = -1;
    int32_t targetField = -1;
    GetItemKind(oldItem->parent(), &sourceField);
    GetItemKind(newItem->parent(), &targetField);
    int32_t oldField = -1;
    int32_t oldEntry = -1;
    // The copy would otherwise count as a sibling and, when it stands before the original, shift
    // the original's place by one.
    m_movingCopy = newItem;
    const bool foundOld = GetEntryOfItem(oldItem, &oldField, &oldEntry);
    m_movingCopy = nullptr;
    CTileMap* map = g_currentMap;
    CMapField* source = map ? map->GetField(sourceField) : nullptr;
    CMapField* target = map ? map->GetField(targetField) : nullptr;
    const CMapFieldEntry* entry = source && foundOld ? source->GetEntry(oldEntry) : nullptr;
    if (source && target && entry) {
        // The values are copied because entry must not be read once RemoveEntry has run.
        const bool visible = entry->visible != 0;
        const int32_t x = entry->x;
        const int32_t y = entry->y;
        const std::string name = entry->GetLayerName();
        int32_t activeField = -1;
        int32_t activeEntry = -1;
        const bool hasActive = map->GetActiveEntry(activeField, activeEntry);
        const bool movingActive = hasActive && activeField == sourceField && activeEntry == oldEntry;
        // Removal comes before the lookup of newItem, which does not count the original item
        // either. Moving Sky before Ground in Sky, Hill, Ground gives the copy place 1; in the
        // remaining Hill, Ground that is Ground's index, so the result is Hill, Sky, Ground.
        source->RemoveEntry(oldEntry);
        // The entries behind the removed one move up a place: with entry 1 removed, an active
        // entry 3 becomes 2.
        if (hasActive && !movingActive && activeField == sourceField && activeEntry > oldEntry) --activeEntry;
        int32_t newField = -1;
        int32_t newEntry = -1;
        if (GetEntryOfItem(newItem, &newField, &newEntry) && newField == targetField) {
            const int32_t added = target->AddEntry(visible, x, y, name.c_str(), newEntry);
            // The active entry stays the same entry wherever the entries went (moving used to
            // leave the pair as it was, which silently made another entry the active one).
            if (movingActive && added != -1) {
                activeField = targetField;
                activeEntry = added;
            } else if (hasActive && added != -1 && activeField == targetField && activeEntry >= added) {
                // An entry added at or before the active one pushes it back: with added 2, an
                // active entry 2 becomes 3. The number compared already allows for the removal.
                ++activeEntry;
            }
        }
        if (hasActive) map->SetActiveEntry(activeField, activeEntry);
        // The copy is shown as the original was (bold when it is the active entry).
        newItem->setFont(0, oldItem->font(0));
        // The map view shows the map in its new order, as after a click on an entry: a layer shown
        // there alone would otherwise hide the move until the next click.
        if (Page()) Page()->SelectMap(IndexOfMap(map));
    }
    RepaintPage();
}

// ---------------------------------------------------------------------------------------------
// Layers dropped from the layers tree

void CCurrentMapTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    // A widget that ignores the drag enter gets no drag moves from Qt, so a layer has to be
    // accepted here whatever item lies under it.
    if (event->mimeData()->hasFormat(QString::fromLatin1(CAvailableLayersView::kLayerIndexMimeType))) {
        event->accept(); // the drag move that follows decides
    } else {
        event->ignore();
    }
}

void CCurrentMapTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    // Cleared on each move, so the mark cannot stay behind on an item the pointer has left.
    SetDropHighlight(nullptr);
    const QPoint position = event->position().toPoint();
    const Hit hit = HitTest(position);
    if (event->mimeData()->hasFormat(QString::fromLatin1(CAvailableLayersView::kLayerIndexMimeType)) && g_currentMap &&
        viewport()->rect().contains(position) && hit.onLabel && GetItemKind(hit.item) != kOtherItem) {
        SetDropHighlight(hit.item);
        // A link rather than a move: the layer stays in the layers tree and the map only names it.
        event->setDropAction(Qt::LinkAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CCurrentMapTreeView::dragLeaveEvent(QDragLeaveEvent* event)
{
    SetDropHighlight(nullptr);
    event->accept();
}

void CCurrentMapTreeView::dropEvent(QDropEvent* event)
{
    int32_t layerIndex = -1;
    if (!CAvailableLayersView::ReadLayerIndex(event->mimeData(), &layerIndex)) {
        event->ignore();
        return;
    }
    DropLayer(layerIndex, event->position().toPoint());
    // DropLayer has several early returns that leave the mark on, so it is cleared here as well.
    SetDropHighlight(nullptr);
    viewport()->update();
    // The drop always reports success.
    event->setDropAction(Qt::LinkAction);
    event->accept();
}

void CCurrentMapTreeView::DropLayer(int32_t layerIndex, QPoint position)
{
    const CMapLayer* layer = GetMapLayer(layerIndex);
    CTileMap* map = g_currentMap;
    const Hit hit = HitTest(position);
    // A layer index without a layer, no current map or a point beside the labels ends the drop
    // without a message.
    if (!layer || !map || !hit.onLabel) return;
    int32_t index = -1;
    int32_t targetField = -1;
    // Both positions stay -1 for a drop on a field, which puts the item last. For a drop on a
    // layer item they are its index in the field and in the tree; these differ when entries of
    // missing layers come before it.
    int32_t entryPosition = -1;
    QTreeWidgetItem* treeParent = nullptr;
    int treePosition = -1;
    switch (GetItemKind(hit.item, &index)) {
    case kFieldItem:
        targetField = index;
        // The fields are the root's first children, in order, so a field's number is also its
        // child index.
        treeParent = RootItem() ? RootItem()->child(index) : nullptr;
        break;
    case kLayerItem: {
        int32_t field = -1;
        if (!GetEntryOfItem(hit.item, &field, &entryPosition)) return;
        targetField = field;
        treeParent = hit.item->parent();
        treePosition = treeParent->indexOfChild(hit.item);
        break;
    }
    default:
        return; // "Attached elements" and the palette take no layer
    }
    CMapField* field = map->GetField(targetField);
    if (!field || !treeParent) return;
    const std::string name = layer->GetName();
    int32_t activeField = -1;
    int32_t activeEntry = -1;
    const bool hasActive = map->GetActiveEntry(activeField, activeEntry);
    // The map changes before the tree, because InsertLayerItem finds the new item's eye through
    // this entry.
    const int32_t added = field->AddEntry(true, 0, 0, name.c_str(), entryPosition);
    if (added == -1) {
        GetMessageService().ShowString(IDS_CANT_LINK_LAYER_TO_MAP);
        return;
    }
    // An entry linked before the active one leaves the same entry active.
    if (hasActive && activeField == targetField && activeEntry >= added) map->SetActiveEntry(activeField, activeEntry + 1);
    SetDropHighlight(nullptr);
    // Only one item is added and nothing is rebuilt, so the bold item stays as it is, in step with
    // the active entry kept above.
    if (!InsertLayerItem(name.c_str(), treeParent, treePosition)) {
        GetMessageService().ShowString(IDS_CANT_ADD_TREE_ITEM);
        return;
    }
    treeParent->setExpanded(true);
    RepaintPage(); // the map shows the new entry
}

// ---------------------------------------------------------------------------------------------
// Notices

void CCurrentMapTreeView::OnNotice(const CMapNoticeEvent& notice)
{
    switch (notice.Message()) {
    case WM_MAP_LAYER_SELECTED:
        // The index -1 stands for no selection and leaves the highlight alone.
        if (notice.WParam() != -1) SetHighlighted(false);
        break;
    case WM_MAP_MAP_SELECTED:
        if (notice.WParam() != -1) {
            BuildFromMap(GetTileMap(notice.WParam()));
            SetHighlighted(true);
        }
        break;
    case WM_MAP_MAP_NAME_CHANGED:
        // The tree shows the current map, whichever map was renamed.
        if (notice.WParam() != -1) BuildFromMap(g_currentMap);
        break;
    case WM_MAP_LAYER_NAME_CHANGED:
        if (GetMapLayer(notice.WParam()) && g_currentMap && notice.Names()) {
            const CStringBuf* names = notice.Names();
            std::vector<int32_t> fields;
            // names[0] is the old name and names[1] the new one. Entries refer to layers by name,
            // so every entry with the old name is rewritten before the rebuild; otherwise it would
            // be taken for one whose layer is missing and lose its item.
            g_currentMap->FindLayerUse(names[0].TextOrEmpty(), &fields);
            for (int32_t f : fields) {
                CMapField* field = g_currentMap->GetField(f);
                for (int32_t e = 0; field && e < field->GetEntryCount(); ++e) {
                    CMapFieldEntry* entry = field->GetEntry(e);
                    if (std::string(entry->GetLayerName()) == names[0].TextOrEmpty()) entry->layerName.Assign(names[1].TextOrEmpty());
                }
            }
            BuildFromMap(g_currentMap);
        }
        break;
    default:
        break;
    }
}
