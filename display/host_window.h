#pragma once
#include "display/surface.h"

#include <QImage>

// The window a display draws for. The editor's canvas host widget implements it; tests use a plain
// object. Rectangles are in screen coordinates.
class sdm_cHostWindow
{
public:
    virtual ~sdm_cHostWindow() = default;

    // The client area in screen coordinates.
    virtual sdm_sRect ClientRectOnScreen() const = 0;
    // Minimised without being activated, then repainted (before going full screen).
    virtual void ShowMinimizedNoActivate() = 0;
    // Moves and resizes the window to (x, y, width, height) in screen coordinates.
    virtual bool Move(int x, int y, int width, int height, bool repaint) = 0;
    // The display's front image, which covers the client area, changed: paint it. The image wraps
    // the display's memory and is valid only during the call.
    virtual void PaintFront(const QImage& front) = 0;
    // Only part (front pixels, right and bottom exclusive) of the front image changed; the rest is
    // what the last paint gave. By default the whole front is painted.
    virtual void PaintFrontPart(const QImage& front, const sdm_sRect& part)
    {
        (void)part;
        PaintFront(front);
    }

    // The window that has the user's attention, used by a display that was never attached.
    static void SetForeground(sdm_cHostWindow* window);
    static sdm_cHostWindow* Foreground();
};
