/*
 * Shows the frames question modally; choice is written only when the dialog is accepted.
 */
#include "app/qt_frames_selection_service.h"

#include "app/frames_selection_dialog.h"

bool CQtFramesSelectionService::AskTargetFrames(int32_t& choice)
{
    CFramesSelectionDialog dialog(m_parent, choice);
    if (dialog.exec() != QDialog::Accepted) return false;
    choice = dialog.GetChoice();
    return true;
}
