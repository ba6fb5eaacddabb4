/*
 * Lays out two number fields at fixed positions and changes the stored block counts only when both
 * entries have passed their range check.
 */
#include "app/layer_size_dialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

CLayerSizeDialog::CLayerSizeDialog(QWidget* parent, int32_t xBlocks, int32_t yBlocks)
    : CMapDialogBase(parent, "Set Layer Size", 257, 70), m_xBlocks(xBlocks), m_yBlocks(yBlocks)
{
    Place(new QGroupBox(QStringLiteral("Layer's number of 8x8 blocks"), this), 0, 7, 5, 187, 60);
    Place(new QLabel(QStringLiteral("Number of X Blocks : "), this), 0, 15, 24, 95, 8);
    m_xEdit = AddNumberEdit(kIdXBlocks, 115, 21, 40, 14, xBlocks);
    Place(new QLabel(QStringLiteral("Number of Y Blocks : "), this), 0, 15, 41, 95, 8);
    m_yEdit = AddNumberEdit(kIdYBlocks, 115, 38, 40, 14, yBlocks);
    AddOkCancel(200, 20, 200, 37);
    m_xEdit->setFocus(Qt::OtherFocusReason);
}

void CLayerSizeDialog::accept()
{
    int32_t x = m_xBlocks;
    int32_t y = m_yBlocks;
    // Both fields are read into locals first. A good X followed by a bad Y returns early, with the
    // two members unchanged and the dialog still open.
    if (!ExchangeInteger(m_xEdit, kMinBlocks, kMaxBlocks, &x)) return;
    if (!ExchangeInteger(m_yEdit, kMinBlocks, kMaxBlocks, &y)) return;
    m_xBlocks = x;
    m_yBlocks = y;
    CMapDialogBase::accept();
}
