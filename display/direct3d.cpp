/*
 * Offers two 32-bit z-buffer formats, with and without stencil, and makes raster devices on a
 * target surface; the device type is ignored in both methods.
 */
#include "display/direct3d.h"

#include "display/raster_device.h"
#include "display/test_seams.h"

#include <new>

std::vector<sdm_sPixelFormat> sdm_cDirect3D::EnumZBufferFormats(sdm_eDeviceType) const
{
    sdm_sPixelFormat depthStencil;
    depthStencil.flags = SDM_DDPF_ZBUFFER | SDM_DDPF_STENCILBUFFER;
    depthStencil.bitCount = 32;
    sdm_sPixelFormat depth;
    depth.flags = SDM_DDPF_ZBUFFER;
    depth.bitCount = 32;
    // With this seam the plain depth format is missing, so callers must search the list by flags.
    if (sdm_cTestSeams::Hit(sdm_eSeam::NoZBufferFormat)) return {depthStencil};
    return {depthStencil, depth};
}

sdm_Result sdm_cDirect3D::CreateDevice(sdm_eDeviceType, sdm_cSurface* target, sdm_cRasterDevice** device)
{
    *device = nullptr;
    if (!target) return DDERR_INVALIDPARAMS;
    if (sdm_cTestSeams::Hit(sdm_eSeam::Create3DDevice)) return DDERR_NOZBUFFERHW;
    *device = new (std::nothrow) sdm_cRasterDevice(target);
    return *device ? SDM_OK : DDERR_OUTOFMEMORY;
}
