#pragma once
#include <cstdint>

// Points where the surface layer can be told to fail, so that tests reach every failure path of the
// display library. The library asks `Hit` at each point; nothing fails unless a test asked for it.
enum class sdm_eSeam
{
    CreateDevice,          // creating the process-wide device object
    CooperativeLevel,      // binding the device to a window
    CreateSurface,         // any surface creation (pixel store, z-buffer, chain block)
    RestoreSurface,        // restoring a lost surface
    LockSurface,           // locking a surface that is not lost
    UnlockSurface,
    Query3D,               // obtaining the 3D object from the device
    NoZBufferFormat,       // the 3D object offers no plain z-buffer format
    AttachZBuffer,
    Create3DDevice,
    SetViewport,
    BeginScene,
    DrawPrimitive,
    WaitVerticalBlank,
    Flip,
    GetDC,                 // a drawing context from a surface
    CreateCompatibleDC,
    CreateCompatibleBitmap,
    SetDisplayMode,
    AllocateObject,        // constructing a display-library object (viewport, chain, block)
    GrowList,              // appending to a viewport or block list
    Count
};

class sdm_cTestSeams
{
public:
    // The next `times` hits of seam fail (negative: every hit), after `skip` hits that pass.
    static void Fail(sdm_eSeam seam, int times = -1, int skip = 0);
    // Called by the library at the failure point: true when this hit must fail.
    static bool Hit(sdm_eSeam seam);

    // Surface creation refuses any RGB format whose red mask is redMask (0 refuses nothing).
    static void RefuseFormat(std::uint32_t redMask);
    static bool FormatRefused(std::uint32_t redMask);

    // The screen reports this many bits per pixel (0: ask the platform).
    static void PretendScreenDepth(unsigned bitsPerPixel);
    static unsigned PretendedScreenDepth();

    // Everything back to normal.
    static void Reset();
};
