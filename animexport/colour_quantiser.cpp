/*
 * Maps a picture's pixels to palette indices, exactly if possible. Index tries IndexExactly first,
 * which gives each distinct pixel value its own entry and gives up when the opaque ones run over.
 * Reduce then starts again from an empty result, lets libimagequant choose the palette and
 * corrects the indices it wrote. Both treat alpha 0 as transparent and any other alpha as opaque.
 */
#include "animexport/colour_quantiser.h"

#include <libimagequant.h>

#include <climits>
#include <memory>
#include <unordered_map>

namespace {

// GIF's palette holds 256 entries; one of them goes to transparency.
constexpr size_t kOpaqueColours = 255;

// These deleters let unique_ptr free the library's C handles on every early return of Reduce.
struct AttrDeleter
{
    void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
};
struct ImageDeleter
{
    void operator()(liq_image* image) const { liq_image_destroy(image); }
};
struct ResultDeleter
{
    void operator()(liq_result* result) const { liq_result_destroy(result); }
};

// The opaque palette entry closest to pixel.
uint8_t NearestOpaque(const std::vector<uint32_t>& palette, uint32_t pixel)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&pixel);
    int32_t best = 0, bestDistance = INT32_MAX;
    for (size_t i = 0; i < palette.size(); ++i) {
        const auto* c = reinterpret_cast<const uint8_t*>(&palette[i]);
        // Skipping the transparent entry keeps an opaque pixel from vanishing. On equal distances
        // the lower index wins.
        if (c[3] == 0) continue;
        const int32_t distance = (c[0] - p[0]) * (c[0] - p[0]) + (c[1] - p[1]) * (c[1] - p[1]) + (c[2] - p[2]) * (c[2] - p[2]);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = int32_t(i);
        }
    }
    return uint8_t(best);
}

} // namespace

bool CColourQuantiser::Index(const CFrameImage& picture, Indexed* out, std::string* error)
{
    *out = Indexed{};
    return IndexExactly(picture, out) || Reduce(picture, out, error);
}

bool CColourQuantiser::IndexExactly(const CFrameImage& picture, Indexed* out)
{
    std::unordered_map<uint32_t, uint8_t> index;
    out->indices.resize(picture.Pixels().size());
    for (size_t i = 0; i < picture.Pixels().size(); ++i) {
        const uint32_t pixel = picture.Pixels()[i];
        auto found = index.find(pixel);
        if (found == index.end()) {
            // The transparent entry is not counted against the 255. With it and 255 opaque colours
            // stored, 256 - 1 reaches the limit and one more opaque colour fails.
            if (CFrameImage::Alpha(pixel) != 0 && index.size() - (out->transparentIndex >= 0 ? 1 : 0) >= kOpaqueColours)
                return false;
            found = index.emplace(pixel, uint8_t(out->palette.size())).first;
            if (CFrameImage::Alpha(pixel) == 0) out->transparentIndex = int32_t(out->palette.size());
            out->palette.push_back(pixel);
        }
        out->indices[i] = found->second;
    }
    return true;
}

bool CColourQuantiser::Reduce(const CFrameImage& picture, Indexed* out, std::string* error)
{
    *out = Indexed{};
    out->reduced = true;
    std::unique_ptr<liq_attr, AttrDeleter> attr(liq_attr_create());
    if (!attr || liq_set_max_colors(attr.get(), 256) != LIQ_OK) {
        *error = "the colour quantiser cannot start";
        return false;
    }
    // The transparent entry, when there is one, goes last, after the 255 opaque colours.
    liq_set_last_index_transparent(attr.get(), 1);
    // The library reads the pixels in place, so picture must stay unchanged while image exists.
    // The final 0 selects the default gamma.
    std::unique_ptr<liq_image, ImageDeleter> image(
        liq_image_create_rgba(attr.get(), picture.Pixels().data(), picture.Width(), picture.Height(), 0));
    liq_result* quantised = nullptr;
    if (!image || liq_image_quantize(image.get(), attr.get(), &quantised) != LIQ_OK) {
        *error = "the colour quantiser failed";
        return false;
    }
    std::unique_ptr<liq_result, ResultDeleter> result(quantised);
    out->indices.resize(picture.Pixels().size());
    if (liq_write_remapped_image(result.get(), image.get(), out->indices.data(), out->indices.size()) != LIQ_OK) {
        *error = "the colour quantiser could not map the picture";
        return false;
    }
    // Read after the remapping, which can still refine the palette's colours.
    const liq_palette* palette = liq_get_palette(result.get());
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color& c = palette->entries[i];
        if (c.a == 0 && out->transparentIndex < 0) out->transparentIndex = int32_t(i);
        // A GIF pixel is either opaque or transparent, so partial alpha such as 128 becomes 255.
        out->palette.push_back(CFrameImage::Rgba(c.r, c.g, c.b, c.a == 0 ? 0 : 255));
    }
    // Transparency is exact: what was transparent stays so, and nothing else becomes it.
    for (size_t i = 0; i < out->indices.size(); ++i) {
        const bool transparent = CFrameImage::Alpha(picture.Pixels()[i]) == 0;
        if (transparent && out->transparentIndex >= 0) out->indices[i] = uint8_t(out->transparentIndex);
        // With no transparent entry the index is -1, which no stored byte equals, so nothing is
        // remapped.
        if (!transparent && out->indices[i] == out->transparentIndex)
            out->indices[i] = NearestOpaque(out->palette, picture.Pixels()[i]);
    }
    return true;
}
