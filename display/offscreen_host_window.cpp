/*
 * Moves the client rectangle, keeping the old one when refused or empty.
 */
#include "display/offscreen_host_window.h"

bool sdm_cOffscreenHostWindow::Move(int x, int y, int width, int height, bool)
{
    if (m_refuseMoves || width <= 0 || height <= 0) return false;
    m_client = sdm_sRect{x, y, x + width, y + height};
    return true;
}
