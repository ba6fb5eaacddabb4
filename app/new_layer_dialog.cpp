/*
 * Asks for a name in one text field. GetName returns the caller's proposal until OK copies the
 * edited text over it.
 */
#include "app/new_layer_dialog.h"

#include <QLabel>
#include <QLineEdit>

CNewLayerDialog::CNewLayerDialog(const std::string& name, QWidget* parent)
    : CMapDialogBase(parent, "Create new layer", 235, 50), m_name(name)
{
    Place(new QLabel(QStringLiteral("Layer name :"), this), 0, 15, 17, 42, 8);
    m_edit = new QLineEdit(FromText(name), this);
    Place(m_edit, kIdName, 80, 15, 86, 14);
    AddOkCancel(178, 7, 178, 25);
    m_edit->setFocus(Qt::OtherFocusReason);
    // With the proposal selected whole, typing replaces it.
    m_edit->selectAll();
}

void CNewLayerDialog::accept()
{
    m_name = ToText(m_edit->text());
    CMapDialogBase::accept();
}
