/*
 * Combines two block fields with a three by three grid of exclusive buttons, and stores the
 * choices in members for the caller to read after acceptance.
 */
#include "app/maps/canvas_size_dialog.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

CCanvasSizeDialog::CCanvasSizeDialog(int32_t xBlocks, int32_t yBlocks, QWidget* parent)
    : CDialogBase(parent, "Canvas Size", 288, 113), m_xBlocks(xBlocks), m_yBlocks(yBlocks)
{
    m_edits = AddBlockFields("Number of 8x8 blocks", 7, 69, xBlocks, yBlocks);
    Place(new QGroupBox(QStringLiteral("Anchor :"), this), 0, 201, 7, 73, 69);
    for (int i = 0; i < 9; ++i) {
        auto* button = new QPushButton(this);
        button->setCheckable(true);
        button->setAutoExclusive(true);
        // Push buttons in a dialog are auto-default otherwise, and a focused anchor would take the
        // Enter key from OK.
        button->setAutoDefault(false);
        // The remainder gives the column and the quotient the row: button 5 stands at 208 + 40 =
        // 248 and 18 + 17 = 35.
        Place(button, kAnchorIds[size_t(i)], 208 + 20 * (i % 3), 18 + 17 * (i / 3), 20, 17);
        m_anchorButtons[size_t(i)] = button;
    }
    AddOkCancel(93, 92, 145, 92);
    // Whatever anchor was used before, the dialog starts at the top left.
    m_anchorButtons[0]->setChecked(true);
    m_edits.x->setFocus(Qt::OtherFocusReason);
}

void CCanvasSizeDialog::accept()
{
    for (int i = 0; i < 9; ++i) {
        if (m_anchorButtons[size_t(i)]->isChecked()) {
            m_anchor = i;
            break;
        }
    }
    if (ExchangeBlocks(m_edits, &m_xBlocks, &m_yBlocks)) CDialogBase::accept();
}
