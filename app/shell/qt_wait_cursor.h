#pragma once

// Makes CWaitCursor show Qt's busy cursor: each scope pushes Qt::WaitCursor as the application's
// override cursor and pops it again, so nested scopes nest on Qt's own stack.
void InstallQtWaitCursorHooks();
// Back to the silent default hooks.
void RemoveQtWaitCursorHooks();
