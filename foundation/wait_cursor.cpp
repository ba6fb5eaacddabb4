/*
 * Counts open scopes around two optional hooks; each hook runs while its own scope is counted, so
 * the outermost sees Depth 1.
 */
#include "foundation/wait_cursor.h"

namespace {
CWaitCursor::Hook g_begin = nullptr;
CWaitCursor::Hook g_end = nullptr;
int g_depth = 0;
} // namespace

CWaitCursor::CWaitCursor()
{
    ++g_depth;
    if (g_begin) g_begin();
}

CWaitCursor::~CWaitCursor()
{
    if (g_end) g_end();
    --g_depth;
}

void CWaitCursor::SetHooks(Hook begin, Hook end)
{
    g_begin = begin;
    g_end = end;
}

int CWaitCursor::Depth() { return g_depth; }
