#include "mapeditor/blend_row.h"

#include <cstring>

namespace {

// d may be g itself (a blend in place), so only s is restricted.
template <class P>
[[gnu::always_inline]] inline void BlendPixelsOnto(P* d, const P* __restrict s, const P* g, uint32_t n)
{
    constexpr uint32_t kLanes = 32 / sizeof(P);
    typedef P V __attribute__((vector_size(32)));
    uint32_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        V sv, gv;
        std::memcpy(&sv, s + i, sizeof sv);
        std::memcpy(&gv, g + i, sizeof gv);
        gv = (gv & reinterpret_cast<V>(sv == 0)) | sv;
        std::memcpy(d + i, &gv, sizeof gv);
    }
    for (; i < n; ++i) d[i] = s[i] ? s[i] : g[i];
}

} // namespace

// Built for AVX2 as well, which the loader picks where the processor has it. Compilers clone only
// plain functions, not templates: hence one function that takes the pixel size and inlines the
// template for it.
__attribute__((target_clones("avx2", "default"))) void BlendPixelRowOnto(void* d, const void* s, const void* g,
                                                                          uint32_t n, uint32_t bytesPerPixel)
{
    if (bytesPerPixel == 2)
        BlendPixelsOnto(static_cast<uint16_t*>(d), static_cast<const uint16_t*>(s), static_cast<const uint16_t*>(g), n);
    else
        BlendPixelsOnto(static_cast<uint32_t*>(d), static_cast<const uint32_t*>(s), static_cast<const uint32_t*>(g), n);
}

void BlendPixelRow(void* d, const void* s, uint32_t n, uint32_t bytesPerPixel)
{
    BlendPixelRowOnto(d, s, d, n, bytesPerPixel);
}
