/*
 * Keeps the one device object of the process and answers for the screen's mode and for new
 * surfaces. Create comes first, then SetCooperativeLevel, whose window and full-screen flag decide
 * which size CreateSurface falls back on and whether SetDisplayMode is allowed. A mode set there
 * is remembered in the object, and from then on GetDisplayMode and GetScreenSize report it instead
 * of asking Qt. Test seams can make a step fail with a result code.
 */
#include "display/device.h"

#include "display/direct3d.h"
#include "display/host_window.h"
#include "display/surface.h"
#include "display/test_seams.h"

#include <QGuiApplication>
#include <QScreen>
#include <new>

namespace {
sdm_cDevice* g_device = nullptr;

// The cast gives null when there is no application object or just a QCoreApplication, so a program
// without a GUI gets no screen.
QScreen* PrimaryScreen()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
}

unsigned ScreenDepth()
{
    // Zero means that no depth is pretended; without a screen 32 bits are assumed.
    if (unsigned pretended = sdm_cTestSeams::PretendedScreenDepth()) return pretended;
    QScreen* screen = PrimaryScreen();
    return screen ? static_cast<unsigned>(screen->depth()) : 32u;
}
} // namespace

sdm_cDevice* sdm_cDevice::Instance() { return g_device; }

sdm_Result sdm_cDevice::Create()
{
    // A second call keeps the existing device together with its window and mode.
    if (g_device) return SDM_OK;
    if (sdm_cTestSeams::Hit(sdm_eSeam::CreateDevice)) return DDERR_NODIRECTDRAWHW;
    g_device = new (std::nothrow) sdm_cDevice();
    return g_device ? SDM_OK : DDERR_OUTOFMEMORY;
}

void sdm_cDevice::Release()
{
    delete g_device;
    g_device = nullptr;
}

sdm_Result sdm_cDevice::SetCooperativeLevel(sdm_cHostWindow* window, bool fullScreen)
{
    if (!window) return DDERR_INVALIDPARAMS;
    if (sdm_cTestSeams::Hit(sdm_eSeam::CooperativeLevel)) return DDERR_NOEXCLUSIVEMODE;
    m_window = window;
    m_fullScreen = fullScreen;
    return SDM_OK;
}

sdm_Result sdm_cDevice::GetDisplayMode(sdm_sPixelFormat* format) const
{
    // Screens of 24 or 30 bits get 32-bit surfaces and 15-bit ones 16-bit surfaces: the front
    // image lives in memory and the host window converts it when it paints.
    unsigned bits = m_modeSet ? m_modeBits : ScreenDepth();
    if (bits > 16)
        bits = 32;
    else if (bits > 8)
        bits = 16;
    sdm_sPixelFormat pf;
    pf.flags = SDM_DDPF_RGB;
    pf.bitCount = bits;
    if (const sdm_sFormatChoice* f = sdm_PreferredFormat(bits)) pf = sdm_MakePixelFormat(*f);
    *format = pf;
    return SDM_OK;
}

sdm_Result sdm_cDevice::SetDisplayMode(unsigned width, unsigned height, unsigned bitsPerPixel)
{
    if (!m_fullScreen) return DDERR_NOEXCLUSIVEMODE;
    // The checks come before the members are written, so a refused mode leaves the former one in
    // force.
    if (!sdm_PreferredFormat(bitsPerPixel) || width == 0 || height == 0) return DDERR_UNSUPPORTEDMODE;
    if (sdm_cTestSeams::Hit(sdm_eSeam::SetDisplayMode)) return DDERR_UNSUPPORTEDMODE;
    m_modeSet = true;
    m_modeWidth = width;
    m_modeHeight = height;
    m_modeBits = bitsPerPixel;
    sdm_cSurface::LoseAll();
    return SDM_OK;
}

void sdm_cDevice::GetScreenSize(int* width, int* height) const
{
    if (m_modeSet) {
        *width = static_cast<int>(m_modeWidth);
        *height = static_cast<int>(m_modeHeight);
        return;
    }
    QScreen* screen = PrimaryScreen();
    *width = screen ? screen->geometry().width() : 640;
    *height = screen ? screen->geometry().height() : 480;
}

sdm_Result sdm_cDevice::CreateSurface(const sdm_sSurfaceDesc& desc, sdm_cSurface** surface)
{
    *surface = nullptr;
    if (sdm_cTestSeams::Hit(sdm_eSeam::CreateSurface)) return DDERR_OUTOFVIDEOMEMORY;
    sdm_sSurfaceDesc d = desc;
    const bool primary = (d.caps[0] & SDM_DDSCAPS_PRIMARYSURFACE) != 0;
    sdm_sRect client{};
    // Read once, because both the default size and the origin set at the end come from this
    // rectangle and must agree.
    if (primary && !m_fullScreen && m_window) client = m_window->ClientRectOnScreen();
    // When either dimension is missing both are replaced, so a lone width or height is not kept.
    if (!(d.flags & SDM_DDSD_WIDTH) || !(d.flags & SDM_DDSD_HEIGHT)) {
        if (!primary) return DDERR_INVALIDPARAMS;
        int w = 0, h = 0;
        if (m_fullScreen || !m_window)
            GetScreenSize(&w, &h);
        else {
            w = client.right - client.left;
            h = client.bottom - client.top;
        }
        // An empty client area still gives a surface of 1 x 1 pixel.
        d.width = static_cast<std::uint32_t>(w > 0 ? w : 1);
        d.height = static_cast<std::uint32_t>(h > 0 ? h : 1);
    }
    if (!(d.flags & SDM_DDSD_PIXELFORMAT)) {
        GetDisplayMode(&d.pixelFormat);
        if (!(d.pixelFormat.flags & SDM_DDPF_ZBUFFER) && !sdm_PreferredFormat(d.pixelFormat.bitCount))
            return DDERR_INVALIDPIXELFORMAT;
    }
    sdm_Result hr = sdm_cSurface::Create(d, surface);
    // The front image of a windowed display covers only the client area, at its screen position.
    if (hr == SDM_OK && primary && !m_fullScreen && m_window) (*surface)->SetOrigin(client.left, client.top);
    return hr;
}

sdm_Result sdm_cDevice::WaitForVerticalBlank()
{
    return sdm_cTestSeams::Hit(sdm_eSeam::WaitVerticalBlank) ? DDERR_WASSTILLDRAWING : SDM_OK;
}

// The result is nulled first, so a caller finds null after a failure; the device keeps no pointer
// to the object it hands out.
sdm_Result sdm_cDevice::QueryDirect3D(sdm_cDirect3D** direct3D)
{
    *direct3D = nullptr;
    if (sdm_cTestSeams::Hit(sdm_eSeam::Query3D)) return DDERR_UNSUPPORTED;
    *direct3D = new (std::nothrow) sdm_cDirect3D();
    return *direct3D ? SDM_OK : DDERR_OUTOFMEMORY;
}
