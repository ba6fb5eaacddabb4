/*
 * Asks for one speed in a number field. GetSpeed keeps the starting value until OK passes the
 * range check, so a cancelled dialog changes nothing.
 */
#include "app/metasprites/set_speed_dialog.h"

#include "spriteeditor/speed_dialog_service.h"

#include <QLabel>
#include <QLineEdit>

CSetSpeedDialog::CSetSpeedDialog(QWidget* parent, uint16_t speed)
    : CDialogBase(parent, "Set speed", 186, 54), m_speed(speed)
{
    auto* label = new QLabel(QStringLiteral("Speed between current\nframe and next frame in ms : "), this);
    Place(label, 0, 7, 10, 110, 18);
    m_edit = AddNumberEdit(kIdSpeed, 118, 12, 60, 12, speed);
    AddOkCancel(40, 34, 96, 34);
    m_edit->setFocus(Qt::OtherFocusReason);
    m_edit->selectAll();
}

void CSetSpeedDialog::accept()
{
    int32_t value = 0;
    if (!ExchangeInteger(m_edit, CSpeedDialogService::kMinSpeed, CSpeedDialogService::kMaxSpeed, &value)) return;
    // The check above limits value to 16 to 65535, so the cast loses nothing.
    m_speed = uint16_t(value);
    CDialogBase::accept();
}
