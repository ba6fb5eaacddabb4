#pragma once
#include "display/error_codes.h"
#include "display/pixel_format.h"

#include <vector>

class sdm_cSurface;
class sdm_cRasterDevice;

// Kinds of 3D device: both draw with the library's software rasteriser; the kind only decides
// where the z-buffer is kept, as it did with hardware devices.
enum class sdm_eDeviceType
{
    Hardware,
    Software
};

// The 3D object obtained from the device: lists z-buffer formats and makes 3D devices.
class sdm_cDirect3D
{
public:
    std::vector<sdm_sPixelFormat> EnumZBufferFormats(sdm_eDeviceType type) const;
    sdm_Result CreateDevice(sdm_eDeviceType type, sdm_cSurface* target, sdm_cRasterDevice** device);
};
