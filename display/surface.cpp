/*
 * Keeps pixel surfaces in memory from CSurfaceMemory and fills, copies and lends them out,
 * reporting failures as DirectDraw-style result codes. Lock, ColorFill, Blt and GetDC refuse a
 * lost surface first and a busy one next. Blt settles its rectangles, reads through a scratch copy
 * if source and destination overlap, then moves raw pixels between like formats or converts
 * through 8-bit components, in bands on the shared task threads when the copy is large and row for
 * row. One generation counter is shared by the surfaces, so a single increment loses those
 * existing at that moment until each is restored.
 */
#include "display/surface.h"

#include "display/copy_geometry.h"
#include "display/drawing_context.h"
#include "display/surface_memory.h"
#include "display/test_seams.h"
#include "foundation/task_threads.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bumped whenever every surface is lost at once (a display mode change).
std::uint32_t g_generation = 0;


// Depth and all three masks must match one entry exactly; the format's flags are not compared.
bool KnownRgbFormat(const sdm_sPixelFormat& pf)
{
    for (const sdm_sFormatChoice* f : {&kFormat565, &kFormat555, &kFormatRGB, &kFormatBGR})
        if (pf.bitCount == f->bitCount && pf.redMask == f->redMask && pf.greenMask == f->greenMask &&
            pf.blueMask == f->blueMask)
            return true;
    return false;
}

// A borrowed view of pixels: it lets the transfers read a surface or Blt's scratch copy in the
// same way.
struct Plane
{
    std::uint8_t* bits;
    std::uint32_t pitch;
    sdm_sRect rect;
};

// Gives the start of the whole row, not of the rectangle; callers add rect.left themselves.
template <class P>
inline P* Row(const Plane& p, std::int32_t y)
{
    return reinterpret_cast<P*>(p.bits + static_cast<std::size_t>(y) * p.pitch);
}

// d[i] = s[n - 1 - i]: a row read right to left.
template <class P>
inline void ReverseRow(P* d, const P* s, std::uint32_t n)
{
    std::uint32_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 / sizeof(P) <= n; i += 16 / sizeof(P)) {
        // Blocks are taken from the end of s while d fills from the front. With ten 16-bit pixels
        // the one block reads s[2] to s[9] into d[0] to d[7], and the plain loop below finishes
        // with s[1] and s[0].
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - i - 16 / sizeof(P)));
        if constexpr (sizeof(P) == 2) {
            // Reverses each half, then swaps the halves: 01234567 becomes 32104567, 32107654, then
            // 76543210.
            v = _mm_shufflelo_epi16(v, 0x1B);
            v = _mm_shufflehi_epi16(v, 0x1B);
            v = _mm_shuffle_epi32(v, 0x4E);
        } else {
            v = _mm_shuffle_epi32(v, 0x1B);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), v);
    }
#endif
    for (; i < n; ++i) d[i] = s[n - 1 - i];
}

// Transfer between surfaces of one format: raw pixels move unchanged.
template <class P>
void TransferSameFormat(const Plane& dst, const Plane& src, const sdm_sBltFx& fx)
{
    const std::uint32_t dw = dst.rect.right - dst.rect.left, dh = dst.rect.bottom - dst.rect.top;
    const std::uint32_t sw = src.rect.right - src.rect.left, sh = src.rect.bottom - src.rect.top;
    const bool unscaledX = sw == dw && !fx.mirrorX;
    // A key no pixel of this depth can hold keys nothing: a plain copy.
    const bool keyed = fx.colorKey && fx.keyValue <= static_cast<P>(~P(0));
    // The narrowing cannot turn an oversized key into a valid one, because keyed is already false
    // for such a key.
    const P key = static_cast<P>(fx.keyValue);
    const bool reversedX = sw == dw && fx.mirrorX && !keyed;
    // Per thread: pieces of a picture may be drawn on several at once.
    static thread_local std::vector<std::uint32_t> columns;
    // The entries already include src.rect.left, which is why the loops below index from the start
    // of the row. A mirrored copy with a key comes this way too, as ReverseRow knows nothing of
    // keys.
    if (!unscaledX && !reversedX) sdm_MapSourcePixels(columns, src.rect.left, sw, dw, fx.mirrorX);
    // No source row is negative, so the first row never counts as a repeat.
    std::int64_t previousSy = -1;
    const P* previousRow = nullptr;
    for (std::uint32_t j = 0; j < dh; ++j) {
        const std::int32_t sy = src.rect.top + static_cast<std::int32_t>(sdm_SourceIndex(j, sh, dh, fx.mirrorY));
        P* d = Row<P>(dst, dst.rect.top + j) + dst.rect.left;
        const P* s = Row<P>(src, sy);
        // Not done with a key: the destination row above then also holds background pixels of its
        // own, which must not be copied down.
        if (!keyed && sy == previousSy) {
            std::memcpy(d, previousRow, dw * sizeof(P)); // a zoomed row repeats the one above
        } else if (reversedX) {
            ReverseRow(d, s + src.rect.left, dw);
        } else if (unscaledX && !keyed) {
            std::memcpy(d, s + src.rect.left, dw * sizeof(P));
        } else if (unscaledX) {
            // Written as a select so that the compiler can vectorise it.
            s += src.rect.left;
            for (std::uint32_t i = 0; i < dw; ++i) d[i] = s[i] != key ? s[i] : d[i];
        } else if (!keyed) {
            for (std::uint32_t i = 0; i < dw; ++i) d[i] = s[columns[i]];
        } else {
            for (std::uint32_t i = 0; i < dw; ++i) {
                const P v = s[columns[i]];
                d[i] = v != key ? v : d[i];
            }
        }
        previousSy = sy;
        previousRow = d;
    }
}

// Widens a short channel by repeating its top bits, so that full intensity stays full: with 5
// bits, 31 gives 248 | 7 = 255 and 16 gives 128 | 4 = 132. Wider channels lose their low bits, and
// an absent one reads as 0.
inline std::uint32_t ToEight(std::uint32_t raw, const sdm_sChannel& c)
{
    if (c.bits == 0) return 0;
    std::uint32_t v = (raw & c.mask) >> c.shift;
    return c.bits >= 8 ? v >> (c.bits - 8) : (v << (8 - c.bits)) | (v >> (2 * c.bits - 8 > 0 ? 2 * c.bits - 8 : 0));
}

// Keeps the top bits without rounding, so a 5-bit value survives the round trip through ToEight:
// 16 becomes 132, and 132 >> 3 is 16 again.
inline std::uint32_t FromEight(std::uint32_t v, const sdm_sChannel& c)
{
    return c.bits >= 8 ? (v << c.shift) & c.mask : ((v >> (8 - c.bits)) << c.shift) & c.mask;
}

// Transfer between two formats: each pixel goes through its 8-bit components.
void TransferConverting(const Plane& dst, const sdm_sPixelFormat& df, const Plane& src, const sdm_sPixelFormat& sf,
                        const sdm_sBltFx& fx)
{
    const sdm_sChannel sr = sdm_MakeChannel(sf.redMask), sg = sdm_MakeChannel(sf.greenMask),
                       sb = sdm_MakeChannel(sf.blueMask);
    const sdm_sChannel dr = sdm_MakeChannel(df.redMask), dg = sdm_MakeChannel(df.greenMask),
                       db = sdm_MakeChannel(df.blueMask);
    const std::uint32_t dw = dst.rect.right - dst.rect.left, dh = dst.rect.bottom - dst.rect.top;
    const std::uint32_t sw = src.rect.right - src.rect.left, sh = src.rect.bottom - src.rect.top;
    for (std::uint32_t j = 0; j < dh; ++j) {
        const std::int32_t sy = src.rect.top + static_cast<std::int32_t>(sdm_SourceIndex(j, sh, dh, fx.mirrorY));
        for (std::uint32_t i = 0; i < dw; ++i) {
            const std::int32_t sx = src.rect.left + static_cast<std::int32_t>(sdm_SourceIndex(i, sw, dw, fx.mirrorX));
            std::uint32_t v = sf.bitCount == 16 ? Row<std::uint16_t>(src, sy)[sx] : Row<std::uint32_t>(src, sy)[sx];
            // The key is compared with the raw source pixel, so it must be given in the source's
            // format; a match leaves the destination pixel untouched.
            if (fx.colorKey && v == fx.keyValue) continue;
            std::uint32_t out = FromEight(ToEight(v, sr), dr) | FromEight(ToEight(v, sg), dg) | FromEight(ToEight(v, sb), db);
            const std::int32_t dx = dst.rect.left + static_cast<std::int32_t>(i), dy = dst.rect.top + static_cast<std::int32_t>(j);
            if (df.bitCount == 16)
                Row<std::uint16_t>(dst, dy)[dx] = static_cast<std::uint16_t>(out);
            else
                Row<std::uint32_t>(dst, dy)[dx] = out;
        }
    }
}

// Right and bottom edges are exclusive, so rectangles that only touch, such as columns 0 to 10 and
// 10 to 20, do not overlap.
bool Overlap(const sdm_sRect& a, const sdm_sRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

// Taking the current generation makes a new surface count as present, even after earlier mode
// changes.
sdm_cSurface::sdm_cSurface(const sdm_sSurfaceDesc& desc) : m_desc(desc), m_generation(g_generation) {}

sdm_cSurface::~sdm_cSurface() { CSurfaceMemory::Free(m_bits, m_bytes); }

// On success the caller owns the surface; on failure *out stays null. The size checks come before
// any arithmetic on width and height.
sdm_Result sdm_cSurface::Create(const sdm_sSurfaceDesc& desc, sdm_cSurface** out)
{
    *out = nullptr;
    const sdm_sPixelFormat& pf = desc.pixelFormat;
    if (desc.width == 0 || desc.height == 0) return DDERR_INVALIDPARAMS;
    if (desc.width > kMaxSide || desc.height > kMaxSide) return DDERR_INVALIDPARAMS;
    const bool zBuffer = (pf.flags & SDM_DDPF_ZBUFFER) != 0;
    // Depth values are read and written as 32-bit integers by the rasteriser, hence the single
    // depth allowed for z-buffers.
    if (zBuffer ? pf.bitCount != 32 : !KnownRgbFormat(pf)) return DDERR_INVALIDPIXELFORMAT;
    if (!zBuffer && sdm_cTestSeams::FormatRefused(pf.redMask)) return DDERR_INVALIDPIXELFORMAT;

    sdm_sSurfaceDesc d = desc;
    d.flags |= SDM_DDSD_CAPS | SDM_DDSD_WIDTH | SDM_DDSD_HEIGHT | SDM_DDSD_PITCH | SDM_DDSD_PIXELFORMAT;
    // Rows start on 8-byte boundaries, as video memory surfaces often do.
    d.pitch = (d.width * (pf.bitCount / 8) + 7u) & ~7u;
    // Widened before multiplying, so the product is not formed in 32 bits. A 16-bit surface of 101
    // by 10 pixels has rows of 202 bytes, a pitch of 208 and 2080 bytes in all.
    const std::size_t bytes = static_cast<std::size_t>(d.pitch) * d.height;
    void* bits = CSurfaceMemory::Allocate(bytes);
    if (!bits) return (d.caps[0] & SDM_DDSCAPS_SYSTEMMEMORY) ? DDERR_OUTOFMEMORY : DDERR_OUTOFVIDEOMEMORY;
    sdm_cSurface* s = new (std::nothrow) sdm_cSurface(d);
    // No surface owns the pixels yet, so they have to be freed by hand here.
    if (!s) {
        CSurfaceMemory::Free(bits, bytes);
        return DDERR_OUTOFMEMORY;
    }
    s->m_bits = static_cast<std::uint8_t*>(bits);
    s->m_bytes = bytes;
    *out = s;
    return SDM_OK;
}

sdm_Result sdm_cSurface::GetSurfaceDesc(sdm_sSurfaceDesc* desc) const
{
    if (!desc) return DDERR_INVALIDPARAMS;
    *desc = m_desc;
    return SDM_OK;
}

// Lost either on its own, through m_lost, or with the others, when its generation is behind the
// global one.
bool sdm_cSurface::IsLost() const { return m_lost || m_generation != g_generation; }

// Visits no surface and frees no memory; each one finds out at its next IsLost check.
void sdm_cSurface::LoseAll() { ++g_generation; }

// The pointer is to the top left pixel, with rows pitch bytes apart. Every successful call needs
// an Unlock.
sdm_Result sdm_cSurface::Lock(void** firstPixel)
{
    *firstPixel = nullptr;
    if (IsLost()) return DDERR_SURFACELOST;
    if (IsBusy()) return DDERR_SURFACEBUSY;
    if (sdm_cTestSeams::Hit(sdm_eSeam::LockSurface)) return DDERR_GENERIC;
    m_locked = true;
    *firstPixel = m_bits;
    return SDM_OK;
}

// Loss is not checked, so a surface lost while locked can still be unlocked. If the call fails at
// the test seam, the lock stays held.
sdm_Result sdm_cSurface::Unlock()
{
    if (!m_locked) return DDERR_NOTLOCKED;
    if (sdm_cTestSeams::Hit(sdm_eSeam::UnlockSurface)) return DDERR_GENERIC;
    m_locked = false;
    return SDM_OK;
}

// Only the loss marks are reset: the memory is neither reallocated nor cleared. A failure leaves
// the surface lost, so the call can be repeated.
sdm_Result sdm_cSurface::Restore()
{
    if (!IsLost()) return SDM_OK;
    if (sdm_cTestSeams::Hit(sdm_eSeam::RestoreSurface)) return DDERR_UNSUPPORTEDMODE;
    m_lost = false;
    m_generation = g_generation;
    return SDM_OK;
}

bool sdm_cSurface::RectInside(const sdm_sRect& r) const { return sdm_RectInside(r, m_desc.width, m_desc.height); }

// The value is a raw pixel in this surface's own format, or a raw depth for a z-buffer. A
// rectangle reaching outside is refused, not clipped.
sdm_Result sdm_cSurface::ColorFill(const sdm_sRect* rect, std::uint32_t value)
{
    if (IsLost()) return DDERR_SURFACELOST;
    if (IsBusy()) return DDERR_SURFACEBUSY;
    sdm_sRect r = rect ? *rect : sdm_sRect{0, 0, static_cast<std::int32_t>(m_desc.width), static_cast<std::int32_t>(m_desc.height)};
    if (!RectInside(r)) return DDERR_INVALIDRECT;
    const std::uint32_t w = r.right - r.left;
    for (std::int32_t y = r.top; y < r.bottom; ++y) {
        std::uint8_t* row = m_bits + static_cast<std::size_t>(y) * m_desc.pitch;
        if (m_desc.pixelFormat.bitCount == 16)
            std::fill_n(reinterpret_cast<std::uint16_t*>(row) + r.left, w, static_cast<std::uint16_t>(value));
        else
            std::fill_n(reinterpret_cast<std::uint32_t*>(row) + r.left, w, value);
    }
    return SDM_OK;
}

// A null rectangle means the whole surface, and rectangles of different sizes scale the picture.
// Nothing is clipped, and the failures are found before a pixel is written.
sdm_Result sdm_cSurface::Blt(const sdm_sRect* dstRect, sdm_cSurface* src, const sdm_sRect* srcRect, const sdm_sBltFx& fx)
{
    if (!src) return DDERR_INVALIDPARAMS;
    if (IsLost() || src->IsLost()) return DDERR_SURFACELOST;
    if (IsBusy() || src->IsBusy()) return DDERR_SURFACEBUSY;
    const sdm_sRect whole{0, 0, static_cast<std::int32_t>(m_desc.width), static_cast<std::int32_t>(m_desc.height)};
    const sdm_sRect srcWhole{0, 0, static_cast<std::int32_t>(src->m_desc.width), static_cast<std::int32_t>(src->m_desc.height)};
    const sdm_sRect d = dstRect ? *dstRect : whole;
    const sdm_sRect s = srcRect ? *srcRect : srcWhole;
    if (!RectInside(d) || !src->RectInside(s)) return DDERR_INVALIDRECT;
    // The order matters: an empty destination succeeds whatever the source, while an empty source
    // has no pixel to offer a destination that needs some.
    if (d.left == d.right || d.top == d.bottom) return SDM_OK;
    if (s.left == s.right || s.top == s.bottom) return DDERR_INVALIDRECT;

    Plane dst{m_bits, m_desc.pitch, d};
    Plane from{src->m_bits, src->m_desc.pitch, s};
    // Declared at this level because from may point into it until the last transfer is over.
    std::vector<std::uint8_t> scratch;
    if (src == this && Overlap(d, s)) {
        // Reading and writing the same pixels: read from a copy of the source rectangle.
        const std::uint32_t bpp = m_desc.pixelFormat.bitCount / 8;
        const std::uint32_t rowBytes = (s.right - s.left) * bpp;
        scratch.resize(static_cast<std::size_t>(rowBytes) * (s.bottom - s.top));
        for (std::int32_t y = s.top; y < s.bottom; ++y)
            std::memcpy(scratch.data() + static_cast<std::size_t>(y - s.top) * rowBytes,
                        m_bits + static_cast<std::size_t>(y) * m_desc.pitch + s.left * bpp, rowBytes);
        // The copy is packed without row padding, so its pitch is rowBytes and its rectangle
        // starts at 0, 0.
        from = Plane{scratch.data(), rowBytes, sdm_sRect{0, 0, s.right - s.left, s.bottom - s.top}};
    }
    const sdm_sPixelFormat& df = m_desc.pixelFormat;
    const sdm_sPixelFormat& sf = src->m_desc.pixelFormat;
    const bool same = df.bitCount == sf.bitCount && df.redMask == sf.redMask && df.greenMask == sf.greenMask &&
                      df.blueMask == sf.blueMask;
    auto transfer = [&](const Plane& to, const Plane& source) {
        if (same && df.bitCount == 16)
            TransferSameFormat<std::uint16_t>(to, source, fx);
        else if (same)
            TransferSameFormat<std::uint32_t>(to, source, fx);
        else
            TransferConverting(to, df, source, sf, fx);
    };
    // A large copy of rows as they are (a viewport presented into the front) is cut into bands of
    // rows, one a thread: it goes no faster than one core moves memory.
    const std::int32_t rows = d.bottom - d.top;
    // Only then does a band of destination rows need the source rows at the same offset.
    // Horizontal scaling or mirroring does not matter, as it stays within a row.
    const bool rowForRow = rows == s.bottom - s.top && !fx.mirrorY;
    CTaskThreads& threads = CTaskThreads::Shared();
    const unsigned parts =
        rowForRow ? threads.PartsFor(std::uint64_t(rows) * std::uint64_t(d.right - d.left) * (df.bitCount / 8)) : 1;
    if (parts == 1) {
        transfer(dst, from);
        return SDM_OK;
    }
    // The bands use this call's locals by reference, so they must be finished before Blt returns.
    threads.RunParts(parts, [&](unsigned band) {
        // Each band ends where the next begins, so no row is missed or written twice: 10 rows in 4
        // parts split at 0, 2, 5, 7 and 10.
        const std::int32_t first = std::int32_t(std::int64_t(rows) * band / parts);
        const std::int32_t end = std::int32_t(std::int64_t(rows) * (band + 1) / parts);
        Plane to = dst, source = from;
        to.rect.top = dst.rect.top + first;
        to.rect.bottom = dst.rect.top + end;
        source.rect.top = from.rect.top + first;
        source.rect.bottom = from.rect.top + end;
        transfer(to, source);
    });
    return SDM_OK;
}

// The z-buffer is borrowed, so it must outlive the attachment, and a second call replaces the
// first. Its size is not compared here but at each draw that uses it.
sdm_Result sdm_cSurface::AddAttachedSurface(sdm_cSurface* zBuffer)
{
    if (!zBuffer) return DDERR_INVALIDPARAMS;
    if (sdm_cTestSeams::Hit(sdm_eSeam::AttachZBuffer)) return DDERR_INVALIDCAPS;
    m_zBuffer = zBuffer;
    return SDM_OK;
}

// Only detaches: the z-buffer itself is not freed, and the one named must be the one attached.
sdm_Result sdm_cSurface::DeleteAttachedSurface(sdm_cSurface* zBuffer)
{
    if (!zBuffer || zBuffer != m_zBuffer) return DDERR_INVALIDPARAMS;
    m_zBuffer = nullptr;
    return SDM_OK;
}

// The context is handed out until ReleaseDC, which must be the one to dispose of it.
sdm_Result sdm_cSurface::GetDC(sdm_cDrawingContext** context)
{
    *context = nullptr;
    if (IsLost()) return DDERR_SURFACELOST;
    if (IsBusy()) return DDERR_SURFACEBUSY;
    if (sdm_cTestSeams::Hit(sdm_eSeam::GetDC)) return DDERR_GENERIC;
    sdm_cDrawingContext* dc = new (std::nothrow) sdm_cDrawingContext(*this);
    if (!dc) return DDERR_OUTOFMEMORY;
    m_dcOut = true;
    *context = dc;
    return SDM_OK;
}

// Deletes the context, so the caller's pointer is dead afterwards. Loss is not checked, so a
// context can be returned after a mode change.
sdm_Result sdm_cSurface::ReleaseDC(sdm_cDrawingContext* context)
{
    if (!context || !m_dcOut) return DDERR_INVALIDPARAMS;
    delete context;
    m_dcOut = false;
    return SDM_OK;
}
