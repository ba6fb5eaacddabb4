#pragma once
#include "display/error_codes.h"
#include "display/pixel_format.h"

class sdm_cHostWindow;
class sdm_cSurface;
class sdm_cDirect3D;

// The process-wide device object every surface is made from. It stands in for the DirectDraw
// object: the display creates it in initDevice and releases it in releaseDevice, and a buffer made
// while there is none cannot have a surface.
class sdm_cDevice
{
public:
    // The device, or null when none was created.
    static sdm_cDevice* Instance();
    static sdm_Result Create();
    static void Release();

    sdm_Result SetCooperativeLevel(sdm_cHostWindow* window, bool fullScreen);
    // The screen's current mode: bit count and masks (a bit count of 8 or less has no masks).
    sdm_Result GetDisplayMode(sdm_sPixelFormat* format) const;
    // Full screen only: switches the mode; every surface is lost.
    sdm_Result SetDisplayMode(unsigned width, unsigned height, unsigned bitsPerPixel);
    void GetScreenSize(int* width, int* height) const;

    // A new surface. A primary surface without size takes the client area of the window (windowed)
    // or the screen (full screen); a description without pixel format takes the screen's.
    sdm_Result CreateSurface(const sdm_sSurfaceDesc& desc, sdm_cSurface** surface);
    sdm_Result WaitForVerticalBlank();
    sdm_Result QueryDirect3D(sdm_cDirect3D** direct3D);

private:
    sdm_cDevice() = default;

    sdm_cHostWindow* m_window = nullptr;
    bool m_fullScreen = false;
    bool m_modeSet = false;
    unsigned m_modeWidth = 0, m_modeHeight = 0, m_modeBits = 0;
};
