/*
 * Builds the two naming dialogs on their shared base and sends modal runs through one replaceable
 * runner.
 */
#include "app/meta_sprite_dialogs.h"

#include <QDialog>

CNewAnimationDialog::CNewAnimationDialog(const std::string& name, QWidget* parent)
    : CNameDialogBase(parent, "Create new sprite animation", "Animation name : ", 62, kIdName, name)
{
}

CNewCategoryDialog::CNewCategoryDialog(QWidget* parent)
    : CNameDialogBase(parent, "Create new category", "Category name : ", 58, kIdName, std::string())
{
}

namespace {

MetaSpriteDialogRunner& RunnerSlot()
{
    // Built on the first call, so it is ready whenever a runner is first set or asked for.
    static MetaSpriteDialogRunner runner;
    return runner;
}

} // namespace

bool RunMetaSpriteDialog(QDialog& dialog)
{
    const MetaSpriteDialogRunner& runner = RunnerSlot();
    return runner ? runner(dialog) : dialog.exec() == QDialog::Accepted;
}

MetaSpriteDialogRunner SetMetaSpriteDialogRunner(MetaSpriteDialogRunner runner)
{
    // The old runner is moved out before the slot is overwritten, so the caller can put it back
    // later.
    MetaSpriteDialogRunner previous = std::move(RunnerSlot());
    RunnerSlot() = std::move(runner);
    return previous;
}
