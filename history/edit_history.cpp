/*
 * Runs edit commands and keeps the recorded ones in a list whose cursor splits done from undone.
 * Do appends at the cursor, Undo steps it back and Redo forward, and each then refreshes the menu
 * texts from the new position. The end iterator means that nothing is done, so the code tests for
 * it before it dereferences or steps the cursor. List iterators survive changes to other elements,
 * which lets the cursor stay in place while neighbours are erased.
 */
#include "history/edit_history.h"

#include <iterator>

namespace {

// "<verb> <name>", or the verb alone for an unnamed command.
std::string MenuText(const char* verb, const std::string& name)
{
    return name.empty() ? std::string(verb) : std::string(verb) + " " + name;
}

} // namespace

CEditHistory::CEditHistory(int32_t capacity)
    : m_capacity(capacity < 1 ? 1 : capacity), m_cursor(m_commands.end())
{
}

CEditHistory::~CEditHistory()
{
    // Called explicitly so that the commands go oldest first, an order the list's own destructor
    // does not promise.
    RemoveAll();
}

bool CEditHistory::Holds(const CEditCommand* command) const
{
    for (const auto& held : m_commands)
        if (held.get() == command) return true;
    return false;
}

int32_t CEditHistory::Do(CEditCommand* command, int32_t record)
{
    // Taking a command twice would delete it twice.
    if (!command || Holds(command)) return 0;
    // Runs before the list is touched: a command that fails or is not recorded leaves the redo
    // branch as it was.
    int32_t result = command->Execute();
    if (result == 0 || record == 0) return result;

    // The size is tested while the redo branch still counts. With capacity 3, commands A, B, C and
    // the cursor on A, a new D drops A as done, then B and C as undone, and stays alone.
    if (int32_t(m_commands.size()) >= m_capacity) {
        const bool done = m_cursor != m_commands.end(); // the head is done whenever anything is
        // A cursor on the head would dangle once the head is popped.
        if (m_cursor == m_commands.begin()) m_cursor = m_commands.end();
        m_commands.front()->Dropped(done);
        m_commands.pop_front();
    }
    // What is after the cursor (everything, without one) was undone: the redo branch goes.
    for (auto undone = NextAfterCursor(); undone != m_commands.end(); ++undone) (*undone)->Dropped(false);
    if (m_cursor != m_commands.end())
        m_commands.erase(std::next(m_cursor), m_commands.end());
    else
        RemoveAll();

    // Ownership passes to the history here.
    m_commands.emplace_back(command);
    m_cursor = std::prev(m_commands.end());
    UpdateMenu();
    return result;
}

int32_t CEditHistory::Undo()
{
    if (m_cursor == m_commands.end()) return 0;
    CEditCommand& command = **m_cursor;
    if (command.CanUndo() == 0 || command.Undo() == 0) return 0;
    // A failed undo returned above, so the cursor still names that command. Stepping back from the
    // first element is undefined, hence end().
    m_cursor = m_cursor == m_commands.begin() ? m_commands.end() : std::prev(m_cursor);
    UpdateMenu();
    return 1;
}

int32_t CEditHistory::Redo()
{
    CommandList::iterator next = NextAfterCursor();
    if (next == m_commands.end() || (*next)->Redo() == 0) return 0;
    m_cursor = next;
    UpdateMenu();
    return 1;
}

int32_t CEditHistory::CanUndo() const
{
    return m_cursor == m_commands.end() ? 0 : (*m_cursor)->CanUndo();
}

int32_t CEditHistory::CanRedo() const
{
    return NextAfterCursor() != m_commands.end() ? 1 : 0;
}

void CEditHistory::Reset()
{
    for (const auto& command : m_commands) command->ReleaseUndoData();
    RemoveAll();
    UpdateMenu();
}

void CEditHistory::RemoveAll()
{
    // Oldest first; each command is out of the list before it is deleted.
    while (!m_commands.empty()) m_commands.pop_front();
    m_cursor = m_commands.end();
}

void CEditHistory::SetMenuTarget(CEditMenuTarget* target, int32_t undoId, int32_t redoId)
{
    // The target is not owned, and its items keep their old texts until the next UpdateMenu.
    m_menuTarget = target;
    m_undoId = undoId;
    m_redoId = redoId;
}

void CEditHistory::SetMenuItem(int32_t commandId, const std::string& text, bool enabled)
{
    if (m_menuTarget) m_menuTarget->SetMenuItem(commandId, text, enabled);
}

std::string CEditHistory::UndoMenuText() const
{
    if (m_cursor == m_commands.end()) return "&Undo";
    const CEditCommand& command = **m_cursor;
    return MenuText(command.CanUndo() != 0 ? "&Undo" : "Can't &Undo", command.GetName());
}

std::string CEditHistory::RedoMenuText() const
{
    const CommandList::const_iterator next = NextAfterCursor();
    return next == m_commands.end() ? std::string("&Redo") : MenuText("&Redo", (*next)->GetName());
}

void CEditHistory::UpdateMenu()
{
    if (!m_menuTarget) return;
    // The same test picks "Can't &Undo" in UndoMenuText, so text and enabled state agree.
    const bool undoable = m_cursor != m_commands.end() && (*m_cursor)->CanUndo() != 0;
    SetMenuItem(m_undoId, UndoMenuText(), undoable);
    SetMenuItem(m_redoId, RedoMenuText(), CanRedo() != 0);
}

CEditHistory::CommandList::iterator CEditHistory::NextAfterCursor()
{
    return m_cursor == m_commands.end() ? m_commands.begin() : std::next(m_cursor);
}

CEditHistory::CommandList::const_iterator CEditHistory::NextAfterCursor() const
{
    return m_cursor == m_commands.end() ? m_commands.cbegin() : std::next(CommandList::const_iterator(m_cursor));
}

CEditCommand* CEditHistory::CommandAt(int32_t index) const
{
    if (index < 0 || index >= Count()) return nullptr;
    // Walks the list from the oldest, so the cost grows with index.
    return std::next(m_commands.begin(), index)->get();
}

CEditCommand* CEditHistory::CursorCommand() const
{
    return m_cursor == m_commands.end() ? nullptr : m_cursor->get();
}
