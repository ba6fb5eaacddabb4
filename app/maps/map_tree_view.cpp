/*
 * Adds, renames and removes items directly under the root, converts names between stored bytes and
 * item text, and funnels the page's notices into OnNotice. RecordRename only hands a command to
 * the history, while RenameRootChild changes the text an item shows.
 */
#include "app/maps/map_tree_view.h"

#include "app/maps/map_notice_event.h"
#include "foundation/message_service.h"
#include "foundation/name_text.h"
#include "foundation/string_table.h"
#include "history/workspace_history.h"
#include "mapeditor/change_element_name_command.h"

#include <memory>
#include <new>

CMapTreeView::CMapTreeView(CMapPage* page, QWidget* parent, bool labelEditAllowed, bool dragAllowed)
    : CElementTreeView(parent, labelEditAllowed, dragAllowed), m_page(page)
{
}

QTreeWidgetItem* CMapTreeView::AppendRootChild(const char* name)
{
    QTreeWidgetItem* root = RootItem();
    if (!root) {
        GetMessageService().ShowString(IDS_CANT_UPDATE_VIEW);
        return nullptr;
    }
    QTreeWidgetItem* item = InsertItem(root, FromName(name), -1);
    root->setExpanded(true);
    return item;
}

bool CMapTreeView::RecordRename(int32_t kind, const std::string& oldName, const std::string& newName)
{
    // A failed allocation gives null here instead of throwing, so it can be reported below.
    std::unique_ptr<CChangeElementNameCommand> command(
        new (std::nothrow) CChangeElementNameCommand(m_page, kind, oldName, newName, 1));
    if (!command) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return false;
    }
    // The unique_ptr still owns the command at this point, so a failed Do destroys it on return.
    if (!GetWorkspaceHistory().Do(command.get(), 1)) return false;
    command.release(); // the history keeps it
    return true;
}

bool CMapTreeView::RenameRootChild(const char* oldText, const char* newText)
{
    QTreeWidgetItem* item = FindRootChild(FromName(oldText));
    if (!item) return false;
    item->setText(0, FromName(newText));
    return true;
}

bool CMapTreeView::RemoveRootChild(const char* text)
{
    QTreeWidgetItem* item = FindRootChild(FromName(text));
    if (!item) return false;
    // Deleting a QTreeWidgetItem also takes it out of its tree, together with its children.
    delete item;
    return true;
}

QString CMapTreeView::FromName(const char* name)
{
    return NameText(name ? name : "");
}

std::string CMapTreeView::ToName(const QString& text)
{
    // Item texts are stored names, whose bytes always come back.
    std::string name;
    NameBytes(text, &name);
    return name;
}

bool CMapTreeView::event(QEvent* event)
{
    // The type must be checked before the cast, which is valid only for map notices. Returning
    // true keeps them from the base class.
    if (CMapNoticeEvent::MessageOf(event) != 0) {
        OnNotice(*static_cast<CMapNoticeEvent*>(event));
        return true;
    }
    return CElementTreeView::event(event);
}

// By default a notice is ignored, yet event() still reports it as handled.
void CMapTreeView::OnNotice(const CMapNoticeEvent&)
{
}

int32_t CMapTreeView::RunOneCommandPopup(uint32_t textId, int32_t command, QPoint viewportPosition, bool enabled)
{
    return RunPopup({{QString::fromLatin1(LoadText(textId)), command, enabled}}, viewport()->mapToGlobal(viewportPosition));
}
