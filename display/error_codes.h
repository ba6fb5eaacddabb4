#pragma once
#include <cstdint>

// Result codes of the surface layer. The display library names them in its logs with the names and
// values of the DirectDraw 7 SDK, so that logs read the same on every platform.
using sdm_Result = std::uint32_t;

constexpr sdm_Result SDM_OK = 0;
constexpr sdm_Result sdm_DdResult(std::uint32_t code) { return 0x88760000u | code; }

constexpr sdm_Result DDERR_GENERIC = 0x80004005u;        // E_FAIL
constexpr sdm_Result DDERR_UNSUPPORTED = 0x80004001u;    // E_NOTIMPL
constexpr sdm_Result DDERR_OUTOFMEMORY = 0x8007000Eu;    // E_OUTOFMEMORY
constexpr sdm_Result DDERR_INVALIDPARAMS = 0x80070057u;  // E_INVALIDARG
constexpr sdm_Result DDERR_INCOMPATIBLEPRIMARY = sdm_DdResult(95);
constexpr sdm_Result DDERR_INVALIDCAPS = sdm_DdResult(100);
constexpr sdm_Result DDERR_INVALIDCLIPLIST = sdm_DdResult(110);
constexpr sdm_Result DDERR_INVALIDOBJECT = sdm_DdResult(130);
constexpr sdm_Result DDERR_INVALIDPIXELFORMAT = sdm_DdResult(145);
constexpr sdm_Result DDERR_INVALIDRECT = sdm_DdResult(150);
constexpr sdm_Result DDERR_NOALPHAHW = sdm_DdResult(180);
constexpr sdm_Result DDERR_NOCLIPLIST = sdm_DdResult(205);
constexpr sdm_Result DDERR_NOCOOPERATIVELEVELSET = sdm_DdResult(212);
constexpr sdm_Result DDERR_NOEXCLUSIVEMODE = sdm_DdResult(225);
constexpr sdm_Result DDERR_NOFLIPHW = sdm_DdResult(230);
constexpr sdm_Result DDERR_NOMIRRORHW = sdm_DdResult(250);
constexpr sdm_Result DDERR_NOOVERLAYHW = sdm_DdResult(260);
constexpr sdm_Result DDERR_NORASTEROPHW = sdm_DdResult(280);
constexpr sdm_Result DDERR_NOROTATIONHW = sdm_DdResult(290);
constexpr sdm_Result DDERR_NOSTRETCHHW = sdm_DdResult(310);
constexpr sdm_Result DDERR_NOZBUFFERHW = sdm_DdResult(340);
constexpr sdm_Result DDERR_OUTOFVIDEOMEMORY = sdm_DdResult(380);
constexpr sdm_Result DDERR_SURFACEBUSY = sdm_DdResult(430);
constexpr sdm_Result DDERR_SURFACELOST = sdm_DdResult(450);
constexpr sdm_Result DDERR_WASSTILLDRAWING = sdm_DdResult(540);
constexpr sdm_Result DDERR_NODIRECTDRAWHW = sdm_DdResult(563);
constexpr sdm_Result DDERR_PRIMARYSURFACEALREADYEXISTS = sdm_DdResult(564);
constexpr sdm_Result DDERR_NOEMULATION = sdm_DdResult(565);
constexpr sdm_Result DDERR_NOBLTHW = sdm_DdResult(575);
constexpr sdm_Result DDERR_NODDROPSHW = sdm_DdResult(576);
constexpr sdm_Result DDERR_NOTLOCKED = sdm_DdResult(584);
constexpr sdm_Result DDERR_UNSUPPORTEDMODE = sdm_DdResult(590);
constexpr sdm_Result DDERR_NOMIPMAPHW = sdm_DdResult(591);

// The name of a code among the 32 the display's error-code line knows, or null.
const char* sdm_ErrorCodeName(sdm_Result code);
