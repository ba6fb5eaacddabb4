/*
 * Runs the modal frames question and writes the caller's choice only on acceptance; cancelling
 * leaves it unchanged.
 */
#include "app/metasprites/qt_frames_selection_service.h"

#include "app/metasprites/frames_selection_dialog.h"

bool CQtFramesSelectionService::AskTargetFrames(int32_t& choice)
{
    CFramesSelectionDialog dialog(m_parent, choice);
    if (dialog.exec() != QDialog::Accepted) return false;
    choice = dialog.GetChoice();
    return true;
}
