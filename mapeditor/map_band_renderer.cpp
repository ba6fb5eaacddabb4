/*
 * Draws a map picture in horizontal strips and passes each to a callback from one reused pixel
 * buffer. Render checks the size, then for each band lets DrawBand paint pieces, read them back
 * and join them in system memory. The renderer's caches drop what lies above after each band, and
 * the spare tiles go once the loop ends, even after a failure. CollectColours works apart from
 * this, gathering raw values from the tile sets without drawing.
 */
#include "mapeditor/map_band_renderer.h"

#include "mapeditor/layer_tile_pool.h"
#include "mapeditor/map_renderer.h"
#include "mapeditor/tile_set.h"
#include "mapeditor/tile_set_registry.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace {

// Adds the raw values of pixels to colours; false once there are more than maxCount.
bool AddColours(sdm_cPixelsDx& pixels, size_t maxCount, std::unordered_set<uint32_t>* colours)
{
    const auto* bits = static_cast<const uint8_t*>(pixels.drawBegin());
    if (!bits) return false;
    // Turns false at distinct value maxCount + 1, which ends both loops but still reaches drawEnd.
    bool fits = true;
    for (unsigned y = 0; fits && y < pixels.getHeight(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(bits + size_t(y) * pixels.getPitch());
        for (unsigned x = 0; fits && x < pixels.getWidth(); ++x) {
            colours->insert(row[x]);
            fits = colours->size() <= maxCount;
        }
    }
    pixels.drawEnd();
    return fits;
}

} // namespace

CMapBandRenderer::CMapBandRenderer(const CMapRenderer& renderer, float zoom)
    : m_renderer(renderer), m_zoom(zoom), m_width(renderer.GetWidth(zoom)), m_height(renderer.GetHeight(zoom))
{
    sdm_cPixelsDx probe(false, nullptr, true);
    if (!CMapRenderer::PrepareBlackTarget(probe, 1, 1)) return;
    m_redMask = probe.redToPixel(0xFF);
    m_greenMask = probe.greenToPixel(0xFF);
    m_blueMask = probe.blueToPixel(0xFF);
}

uint32_t CMapBandRenderer::GetBandRows() const
{
    // A width of 2048 gives 524288 / 2048 = 256 rows; 16384 gives 32, raised to 64. Rows set by
    // the caller may go down to 1.
    const uint64_t rows = m_bandRows ? m_bandRows : kBandPixels / std::max<uint64_t>(m_width, 1);
    return uint32_t(std::clamp<uint64_t>(rows, m_bandRows ? 1 : kMinBandRows, kMaxBandRows));
}

std::string CMapBandRenderer::WhyNotDrawable(uint64_t width, uint64_t height)
{
    if (width == 0 || height == 0) return "nothing to draw";
    // The sides are tested first, so the product is at most 2^40 and cannot overflow. A picture of
    // 2^20 x 2^17 passes on its sides but not on its pixels.
    if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
        return "the picture would be too large : " + std::to_string(width) + "x" + std::to_string(height);
    return std::string();
}

bool CMapBandRenderer::Render(const Sink& sink, std::string* error)
{
    if (std::string why = WhyNotDrawable(m_width, m_height); !why.empty()) {
        *error = why;
        return false;
    }
    const uint32_t bandRows = std::min<uint32_t>(GetBandRows(), uint32_t(m_height));
    std::vector<uint32_t> pixels;
    sdm_cPixelsDx piece(false, nullptr, true);
    bool ok = true;
    for (uint32_t top = 0; ok && top < m_height; top += bandRows) {
        // The last band takes the remainder: height 1000 in bands of 256 ends with 232 rows.
        const uint32_t rows = std::min<uint32_t>(bandRows, uint32_t(m_height) - top);
        ok = DrawBand(top, rows, piece, &pixels, error) && sink(Band{pixels.data(), size_t(m_width), uint32_t(m_width), top, rows});
        m_renderer.DropCachesAbove(m_zoom, uint64_t(top) + rows);
    }
    m_renderer.DropCachesAbove(m_zoom, ~uint64_t(0));
    // Follows the drop above, since tiles let go there can become spares.
    CLayerTilePool::Instance().DropSpares();
    return ok;
}

bool CMapBandRenderer::DrawBand(uint32_t top, uint32_t rows, sdm_cPixelsDx& piece, std::vector<uint32_t>* pixels,
                                std::string* error) const
{
    const uint32_t width = uint32_t(m_width), height = uint32_t(m_height);
    pixels->resize(size_t(width) * rows);
    // A band wider than a drawing buffer may be is drawn in pieces side by side, in piece.
    for (uint32_t left = 0; left < width; left += kMaxPieceWidth) {
        // A width of 100000 makes three pieces of 32768 and one of 1696.
        const uint32_t pieceWidth = std::min(kMaxPieceWidth, width - left);
        if (!CMapRenderer::PrepareBlackTarget(piece, pieceWidth, rows)) {
            *error = "not enough memory for a band of " + std::to_string(pieceWidth) + "x" + std::to_string(rows);
            return false;
        }
        m_renderer.Draw(piece, m_zoom, CPictureBand{left, top, width, height});
        const auto* bits = static_cast<const uint8_t*>(piece.drawBegin());
        if (!bits) {
            *error = "a band cannot be read back";
            return false;
        }
        // Copied row by row, because the piece's pitch need not match the width of the joined
        // band.
        for (uint32_t r = 0; r < rows; ++r)
            std::memcpy(pixels->data() + size_t(r) * width + left, bits + size_t(r) * piece.getPitch(), size_t(pieceWidth) * 4);
        piece.drawEnd();
    }
    return true;
}

bool CMapBandRenderer::CollectColours(size_t maxCount, std::vector<uint32_t>* colours) const
{
    sdm_cPixelsDx probe(false, nullptr, true);
    if (!CMapRenderer::PrepareBlackTarget(probe, 1, 1)) return false;
    // Black is counted from the start, so a maxCount of 256 leaves room for 255 other values.
    std::unordered_set<uint32_t> found{0};
    for (int32_t i = 0; i < GetTileSetCount(); ++i) {
        CTileSet* tileSet = GetTileSet(i);
        if (!tileSet || !tileSet->m_pddSurface) continue;
        // The format test goes first because AddColours reads the pixels as 32-bit words.
        if (!tileSet->hasSameFormat(probe) || !AddColours(*tileSet, maxCount, &found)) return false;
    }
    colours->assign(found.begin(), found.end());
    // The order of a hash set is unspecified; sorting makes the result repeatable.
    std::sort(colours->begin(), colours->end());
    return true;
}
