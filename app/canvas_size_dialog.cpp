/*
 * Asks for a canvas size in blocks and for one of nine anchor positions. The constructor fills the
 * edits from the current size; accept() reads the widgets back into the members and closes the
 * dialog only when both numbers pass.
 */
#include "app/canvas_size_dialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CCanvasSizeDialog::CCanvasSizeDialog(int32_t xBlocks, int32_t yBlocks, QWidget* parent)
    : CMapDialogBase(parent, "Canvas Size", 288, 113), m_xBlocks(xBlocks), m_yBlocks(yBlocks)
{
    Place(new QGroupBox(QStringLiteral("Number of 8x8 blocks"), this), 0, 7, 7, 187, 69);
    Place(new QLabel(QStringLiteral("Number of X Blocks : "), this), 0, 15, 26, 95, 8);
    m_xEdit = AddNumberEdit(kIdXBlocks, 115, 23, 40, 14, xBlocks);
    Place(new QLabel(QStringLiteral("Number of Y Blocks : "), this), 0, 15, 43, 95, 8);
    m_yEdit = AddNumberEdit(kIdYBlocks, 115, 40, 40, 14, yBlocks);
    Place(new QGroupBox(QStringLiteral("Anchor :"), this), 0, 201, 7, 73, 69);
    for (int i = 0; i < 9; ++i) {
        auto* button = new QPushButton(this);
        button->setCheckable(true);
        button->setAutoExclusive(true);
        // Otherwise Enter on a focused anchor button would press it.
        button->setAutoDefault(false);
        // Left to right, then down: i = 5 is column 2, row 1, so x = 208 + 40 = 248 and y = 18 +
        // 17 = 35.
        Place(button, kAnchorIds[size_t(i)], 208 + 20 * (i % 3), 18 + 17 * (i / 3), 20, 17);
        m_anchorButtons[size_t(i)] = button;
    }
    AddOkCancel(93, 92, 145, 92);
    // Whatever anchor was used before, the dialog starts at the top left.
    m_anchorButtons[0]->setChecked(true);
    m_xEdit->setFocus(Qt::OtherFocusReason);
}

void CCanvasSizeDialog::accept()
{
    for (int i = 0; i < 9; ++i) {
        if (m_anchorButtons[size_t(i)]->isChecked()) {
            m_anchor = i;
            break;
        }
    }
    // Read into locals first, so that a refused Y does not leave a new X beside the old Y.
    int32_t x = m_xBlocks;
    int32_t y = m_yBlocks;
    if (!ExchangeInteger(m_xEdit, kMinBlocks, kMaxBlocks, &x)) return;
    if (!ExchangeInteger(m_yEdit, kMinBlocks, kMaxBlocks, &y)) return;
    m_xBlocks = x;
    m_yBlocks = y;
    CMapDialogBase::accept();
}
