#pragma once
#include "history/edit_history.h"

// The application's edit history: every Do marks the workspace document modified first (even when
// the command then fails), and so does every Undo and Redo there is something for: the workspace
// is no longer what was saved.
class CWorkspaceHistory : public CEditHistory
{
public:
    static constexpr int32_t kCapacity = 100;

    explicit CWorkspaceHistory(int32_t capacity = kCapacity) : CEditHistory(capacity) {}

    // The document's modified flag; start-up hands it over (null: nothing is marked).
    void SetModifiedFlag(bool* modified) { m_modified = modified; }
    bool* GetModifiedFlag() const { return m_modified; }

    int32_t Do(CEditCommand* command, int32_t record) override;
    int32_t Undo() override;
    int32_t Redo() override;

    // The workspace is no longer what was saved.
    void MarkModified() const
    {
        ++m_changes;
        if (m_modified) *m_modified = true;
    }
    // How many times the workspace was changed since the process started: what has changed since
    // a moment is told by comparing two counts.
    uint64_t ChangeCount() const { return m_changes; }

private:
    bool* m_modified = nullptr;
    mutable uint64_t m_changes = 0;
};

// The process-wide history every page and pane hands its commands to (capacity 100).
CWorkspaceHistory& GetWorkspaceHistory();

// What a save writes has changed outside a command (an animation renamed, a sheet imported, an
// anchor set): the document is marked modified through the same flag the commands mark. Models
// call it from the operations that change what the workspace file holds, so that no change can
// slip past the "Save changes" question, whichever pane or tool made it.
inline void MarkWorkspaceModified()
{
    GetWorkspaceHistory().MarkModified();
}
