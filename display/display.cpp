/*
 * Tracks the first display constructed; when that one is destroyed the pointer becomes null, even
 * if other displays exist.
 */
#include "display/display.h"

#include "display/display_dx.h"

namespace {
sdm_cDisplay* g_current = nullptr;
}

sdm_cDisplay::sdm_cDisplay()
{
    if (!g_current) g_current = this;
}

sdm_cDisplay::~sdm_cDisplay()
{
    if (g_current == this) g_current = nullptr;
}

sdm_cDisplay* sdm_cDisplay::getCurrent() { return g_current; }

void sdm_LogErrorCodeOnCurrentDisplay(unsigned long code)
{
    if (sdm_cDisplayDx* display = dynamic_cast<sdm_cDisplayDx*>(g_current)) display->logErrorCode(code);
}
