/*
 * Keeps one replaceable runner for the process; while it is empty, dialogs run their own modal
 * loop.
 */
#include "app/shell/modal_dialog_runner.h"

#include <QDialog>

namespace {

ModalDialogRunner& RunnerSlot()
{
    static ModalDialogRunner runner;
    return runner;
}

} // namespace

bool RunModalDialog(QDialog& dialog)
{
    const ModalDialogRunner& runner = RunnerSlot();
    return runner ? runner(dialog) : dialog.exec() == QDialog::Accepted;
}

ModalDialogRunner SetModalDialogRunner(ModalDialogRunner runner)
{
    // Moving leaves the slot's content unspecified until the next line assigns it.
    ModalDialogRunner previous = std::move(RunnerSlot());
    RunnerSlot() = std::move(runner);
    return previous;
}
