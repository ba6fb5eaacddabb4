#pragma once
#include <functional>

class QDialog;

// The modal loop of the editor's dialogs: true when the user confirmed. Tests install a runner that
// answers the dialog instead, so nothing waits for a person; the setter returns the runner it
// replaces, and an empty one restores the modal loop.
using ModalDialogRunner = std::function<bool(QDialog&)>;
bool RunModalDialog(QDialog& dialog);
ModalDialogRunner SetModalDialogRunner(ModalDialogRunner runner);
