/*
 * Asks for a name in one text field, selected whole so that typing replaces the proposal. GetName
 * returns that proposal until OK copies the field.
 */
#include "app/new_map_dialog.h"

#include <QLabel>
#include <QLineEdit>

CNewMapDialog::CNewMapDialog(const std::string& name, QWidget* parent)
    : CMapDialogBase(parent, "Create new map", 235, 50), m_name(name)
{
    Place(new QLabel(QStringLiteral("Map name :"), this), 0, 15, 17, 38, 8);
    m_edit = new QLineEdit(FromText(name), this);
    Place(m_edit, kIdName, 80, 15, 86, 14);
    AddOkCancel(178, 7, 178, 25);
    m_edit->setFocus(Qt::OtherFocusReason);
    m_edit->selectAll();
}

void CNewMapDialog::accept()
{
    m_name = ToText(m_edit->text());
    CMapDialogBase::accept();
}
