#include "history/workspace_history.h"

int32_t CWorkspaceHistory::Do(CEditCommand* command, int32_t record)
{
    MarkModified();
    return CEditHistory::Do(command, record);
}

// A command that fails part way may already have changed the models, so an attempt counts too.
int32_t CWorkspaceHistory::Undo()
{
    if (CanUndo()) MarkModified();
    return CEditHistory::Undo();
}

int32_t CWorkspaceHistory::Redo()
{
    if (CanRedo()) MarkModified();
    return CEditHistory::Redo();
}

CWorkspaceHistory& GetWorkspaceHistory()
{
    // Made on first use, so every other process-wide object that touches it finds it built.
    static CWorkspaceHistory history;
    return history;
}
