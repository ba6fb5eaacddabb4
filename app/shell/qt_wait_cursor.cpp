/*
 * Routes CWaitCursor's begin and end hooks to Qt's override cursor stack, where each push needs
 * one matching pop.
 */
#include "app/shell/qt_wait_cursor.h"

#include "foundation/wait_cursor.h"

#include <QApplication>
#include <QCursor>

namespace {

void BeginWait() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
void EndWait() { QApplication::restoreOverrideCursor(); }

} // namespace

void InstallQtWaitCursorHooks() { CWaitCursor::SetHooks(BeginWait, EndWait); }

void RemoveQtWaitCursorHooks() { CWaitCursor::SetHooks(nullptr, nullptr); }
