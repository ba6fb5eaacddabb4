/*
 * Passes fixed texts, kIdName and the proposed name to CNameDialogBase.
 */
#include "app/maps/new_layer_dialog.h"

CNewLayerDialog::CNewLayerDialog(const std::string& name, QWidget* parent)
    : CNameDialogBase(parent, "Create new layer", "Layer name :", 42, kIdName, name)
{
}
