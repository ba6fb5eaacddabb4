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

private:
    void MarkModified() const
    {
        if (m_modified) *m_modified = true;
    }

    bool* m_modified = nullptr;
};

// The process-wide history every page and pane hands its commands to (capacity 100).
CWorkspaceHistory& GetWorkspaceHistory();
