/*
 * Holds one window pointer shared by all callers, null until set, not owned.
 */
#include "display/host_window.h"

namespace {
sdm_cHostWindow* g_foreground = nullptr;
}

void sdm_cHostWindow::SetForeground(sdm_cHostWindow* window) { g_foreground = window; }

sdm_cHostWindow* sdm_cHostWindow::Foreground() { return g_foreground; }
