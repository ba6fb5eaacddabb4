/*
 * Gives an embedded pixel buffer a place on the screen and has a display draw it. The size lives
 * in the pixels and the position in left and top, so moving never touches the surface. Presenting
 * goes through the current display, which need not be the one passed to the constructor; that one
 * supplies the default depth.
 */
#include "display/viewport_dx.h"

#include "display/display_dx.h"

sdm_cViewportDx::sdm_cViewportDx(sdm_cDisplayDx* display, bool use3D, const char* logFile, bool systemMemory)
    : sdm_cLog(logFile), display(display), m_pixels(use3D, logFile, systemMemory)
{
    // A viewport has no window of its own: it is drawn into the display's front image.
    write("sdm_cViewportDx::sdm_cViewportDx() : Can't create window\n");
    setVisible(true);
}

sdm_cDisplay* sdm_cViewportDx::getDisplay() const { return display; }

bool sdm_cViewportDx::setGeometry(int x, int y, unsigned width, unsigned height, int bitsPerPixel)
{
    // Checked before the depth is looked up, because -1 makes the next step read through display.
    if (!getDisplay()) {
        write("sdm_cViewportDx::setGeometry() : pDisplayDx is NULL Ptr\n");
        return false;
    }
    // The position changes only once the pixels have taken the new size.
    const unsigned bits = bitsPerPixel == -1 ? display->getBitsPerPixel() : static_cast<unsigned>(bitsPerPixel);
    if (!m_pixels.setGeometry(width, height, bits)) {
        write("sdm_cViewportDx::setGeometry() : m_pixels.createDirectDrawSurface() returned false\n");
        return false;
    }
    if (!setX(x) || !setY(y)) {
        write("sdm_cViewportDx::setGeometry() : Can't set viewport position.\n");
        return false;
    }
    return true;
}

bool sdm_cViewportDx::setX(int x)
{
    left = x;
    return true;
}

bool sdm_cViewportDx::setY(int y)
{
    top = y;
    return true;
}

bool sdm_cViewportDx::setScreenRect(int l, int t, int r, int b)
{
    // Compared in 64 bits, so that edges far apart cannot overflow the subtraction. A resize also
    // takes the display's depth, while a plain move keeps the pixels as they are.
    if (static_cast<long long>(getWidth()) != static_cast<long long>(r) - l ||
        static_cast<long long>(getHeight()) != static_cast<long long>(b) - t)
        return setGeometry(l, t, static_cast<unsigned>(r - l), static_cast<unsigned>(b - t), -1);
    bool ok = true;
    if (l != getX()) ok = setX(l) && ok;
    if (t != getY()) ok = setY(t) && ok;
    return ok;
}

bool sdm_cViewportDx::present(const sdm_sRect& part)
{
    auto* current = dynamic_cast<sdm_cDisplayDx*>(sdm_cDisplay::getCurrent());
    // The cast gives null for a display of another kind as well as for none; the whole viewport is
    // then presented instead.
    if (!current) return present();
    setVisible(true);
    // Shifts the part from viewport to screen coordinates: with left 100, columns 10 to 30 become
    // 110 to 130.
    const bool result = current->showPart(sdm_sRect{left + part.left, top + part.top, left + part.right, top + part.bottom});
    setVisible(false);
    return result;
}

bool sdm_cViewportDx::present()
{
    sdm_cDisplay* current = sdm_cDisplay::getCurrent();
    if (!current) return false;
    setVisible(true);
    const bool result = current->show(false, true);
    setVisible(false);
    return result;
}
