/*
 * Lays out the labelled edit and lets ExchangeName decide whether OK may close the dialog.
 */
#include "app/shell/name_dialog_base.h"

#include <QLabel>
#include <QLineEdit>

CNameDialogBase::CNameDialogBase(QWidget* parent, const char* caption, const char* label, int labelWidth,
                                 int32_t editId, const std::string& name)
    : CDialogBase(parent, caption, 235, 50), m_name(name)
{
    // The label starts at 15 and the edit at 80, so labelWidth has 65 units before they overlap.
    Place(new QLabel(QString::fromLatin1(label), this), 0, 15, 17, labelWidth, 8);
    m_edit = new QLineEdit(FromText(name), this);
    Place(m_edit, editId, 80, 15, 86, 14);
    AddOkCancel(178, 7, 178, 25);
    m_edit->setFocus(Qt::OtherFocusReason);
    m_edit->selectAll();
}

void CNameDialogBase::accept()
{
    if (ExchangeName(m_edit, &m_name)) CDialogBase::accept();
}
