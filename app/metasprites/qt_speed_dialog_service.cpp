/*
 * Seeds the dialog with the caller's speed and overwrites it only after OK.
 */
#include "app/metasprites/qt_speed_dialog_service.h"

#include "app/metasprites/set_speed_dialog.h"

bool CQtSpeedDialogService::AskSpeed(uint16_t& speed)
{
    CSetSpeedDialog dialog(m_parent, speed);
    if (dialog.exec() != QDialog::Accepted) return false;
    speed = dialog.GetSpeed();
    return true;
}
