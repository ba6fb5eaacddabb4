/*
 * Differs from the base dialog only in its constructor arguments.
 */
#include "app/maps/new_map_dialog.h"

CNewMapDialog::CNewMapDialog(const std::string& name, QWidget* parent)
    : CNameDialogBase(parent, "Create new map", "Map name :", 38, kIdName, name)
{
}
