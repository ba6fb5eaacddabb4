/*
 * Asks for a layer's size in blocks; the getters return the starting numbers until accept() has
 * taken over both fields through ExchangeBlocks.
 */
#include "app/maps/layer_size_dialog.h"

#include <QLineEdit>

CLayerSizeDialog::CLayerSizeDialog(QWidget* parent, int32_t xBlocks, int32_t yBlocks)
    : CDialogBase(parent, "Set Layer Size", 257, 70), m_xBlocks(xBlocks), m_yBlocks(yBlocks)
{
    m_edits = AddBlockFields("Layer's number of 8x8 blocks", 5, 60, xBlocks, yBlocks);
    AddOkCancel(200, 20, 200, 37);
    m_edits.x->setFocus(Qt::OtherFocusReason);
}

void CLayerSizeDialog::accept()
{
    if (ExchangeBlocks(m_edits, &m_xBlocks, &m_yBlocks)) CDialogBase::accept();
}
