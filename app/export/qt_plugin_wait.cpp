/*
 * Gives the child a quiet first chance through Pump, and runs a modal dialog only when that does
 * not report it ready.
 */
#include "app/export/qt_plugin_wait.h"

#include "app/shell/modal_dialog_runner.h"
#include "app/export/plugin_wait_dialog.h"
#include "plugins/plugin_child.h"

#include <QApplication>
#include <QCursor>

bool CQtPluginWait::Wait(CPluginChild& child)
{
    if (child.Pump(kQuietMs)) return true;
    CPluginWaitDialog dialog(child, m_parent);
    // The Cancel button must not look busy.
    QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    const bool ready = RunModalDialog(dialog);
    // Override cursors form a stack, so this pop must match the push above.
    QApplication::restoreOverrideCursor();
    return ready;
}
