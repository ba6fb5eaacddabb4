#pragma once
#include "history/edit_command.h"
#include "history/edit_menu_target.h"

#include <cstdint>
#include <list>
#include <memory>

// Executed commands, oldest first, with a cursor on the newest command that is done. Commands up to
// and including the cursor are done; those after it were undone and can be redone. At most
// `capacity` commands are kept; the oldest goes first.
class CEditHistory
{
public:
    static constexpr int32_t kUndoCommandId = 57643;
    static constexpr int32_t kRedoCommandId = 57644;

    explicit CEditHistory(int32_t capacity);
    virtual ~CEditHistory();
    CEditHistory(const CEditHistory&) = delete;
    CEditHistory& operator=(const CEditHistory&) = delete;

    // Executes command and returns its Execute result. When it succeeds and record is nonzero the
    // history takes the command (dropping the redo branch); otherwise the caller keeps it and
    // deletes it. A null command, or one the history already holds, is refused with 0. Every
    // command dropped on the way (the oldest one at capacity, the redo branch) hears Dropped first.
    virtual int32_t Do(CEditCommand* command, int32_t record);
    // 1 when the cursor command was undone, else 0.
    virtual int32_t Undo();
    // 1 when the command after the cursor was redone, else 0.
    virtual int32_t Redo();
    virtual int32_t CanUndo() const;
    virtual int32_t CanRedo() const;
    // ReleaseUndoData on every command, oldest first, then RemoveAll and UpdateMenu.
    virtual void Reset();
    virtual void SetMenuTarget(CEditMenuTarget* target, int32_t undoId = kUndoCommandId, int32_t redoId = kRedoCommandId);
    virtual CEditMenuTarget* GetMenuTarget() const { return m_menuTarget; }
    // Puts "&Undo <name>" / "&Redo <name>" texts on the menu target (nothing without a target).
    virtual void UpdateMenu();
    // Those texts: "&Undo <name>" for the newest done command ("Can't &Undo <name>" when it cannot
    // be undone, "&Undo" alone without one), "&Redo <name>" for the next one to redo.
    std::string UndoMenuText() const;
    std::string RedoMenuText() const;
    virtual void SetMenuItem(int32_t commandId, const std::string& text, bool enabled);
    // Deletes every command, oldest first; the cursor becomes null. The menu is not updated.
    virtual void RemoveAll();

    int32_t Capacity() const { return m_capacity; }
    int32_t Count() const { return int32_t(m_commands.size()); }
    // The command at index (0 = oldest), or null.
    CEditCommand* CommandAt(int32_t index) const;
    // The newest done command, or null when every command is undone or the list is empty.
    CEditCommand* CursorCommand() const;

private:
    using CommandList = std::list<std::unique_ptr<CEditCommand>>;

    bool Holds(const CEditCommand* command) const;
    // The command after the cursor (the oldest one without a cursor), or end().
    CommandList::iterator NextAfterCursor();
    CommandList::const_iterator NextAfterCursor() const;

    int32_t m_capacity;
    CommandList m_commands;
    CommandList::iterator m_cursor; // m_commands.end() stands for "no cursor"
    CEditMenuTarget* m_menuTarget = nullptr;
    int32_t m_undoId = kUndoCommandId;
    int32_t m_redoId = kRedoCommandId;
};
