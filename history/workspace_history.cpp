#include "history/workspace_history.h"

int32_t CWorkspaceHistory::Do(CEditCommand* command, int32_t record)
{
    if (m_modified) *m_modified = true;
    return CEditHistory::Do(command, record);
}

CWorkspaceHistory& GetWorkspaceHistory()
{
    // Made on first use, so every other process-wide object that touches it finds it built.
    static CWorkspaceHistory history;
    return history;
}
