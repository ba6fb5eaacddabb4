/*
 * Gives the shared name dialog its title, prompt, field id and starting text; the category dialog
 * starts from an empty name.
 */
#include "app/metasprites/meta_sprite_dialogs.h"

#include <QDialog>

CNewAnimationDialog::CNewAnimationDialog(const std::string& name, QWidget* parent)
    : CNameDialogBase(parent, "Create new sprite animation", "Animation name : ", 62, kIdName, name)
{
}

CNewCategoryDialog::CNewCategoryDialog(QWidget* parent)
    : CNameDialogBase(parent, "Create new category", "Category name : ", 58, kIdName, std::string())
{
}
