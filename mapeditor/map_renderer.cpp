#include "mapeditor/map_renderer.h"

#include "display/pixels_dx.h"
#include "mapeditor/map_field.h"
#include "mapeditor/map_layer.h"
#include "mapeditor/map_layer_registry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A zoom that gives the content a size: finite and above zero.
bool IsDrawingZoom(float zoom) { return zoom > 0.0f && std::isfinite(zoom); }

// The pixels that blocks take at zoom, saturating where no picture could be that large.
uint64_t ZoomedPixels(int32_t blocks, float zoom)
{
    const double pixels = double(blocks) * 8.0 * double(zoom);
    if (!(pixels > 0.0)) return 0;
    return pixels >= 18446744073709551616.0 ? std::numeric_limits<uint64_t>::max() : uint64_t(pixels);
}

// The target pixel where an entry's offset lands at zoom, along one axis of limit pixels; false when
// none of the entry, extent pixels long at zoom, reaches the target. A workspace may hold any 32-bit
// offset, which zoomed can lie beyond every integer position; an entry that reaches the target
// starts within extent of it, so its position is an integer.
bool Place(int32_t offset, float zoom, float extent, unsigned limit, int32_t* at)
{
    const float zoomed = float(offset) * zoom;
    if (zoomed >= float(limit) || zoomed + extent <= 0.0f) return false;
    *at = sdm_Truncate(zoomed);
    return true;
}

} // namespace

bool CMapRenderer::ShowLayer(const char* name)
{
    m_shown = nullptr;
    if (!name || !FindMapLayer(name)) return false;
    // A map of one layer only shows it: it is no part of the workspace.
    m_ownMap.SetPartOfWorkspace(false);
    m_ownMap.Reset();
    CMapField* field = m_ownMap.GetField(0);
    if (!field || field->AddEntry(true, 0, 0, name) == -1) return false;
    m_shown = &m_ownMap;
    return true;
}

uint64_t CMapRenderer::GetWidth(float zoom) const
{
    return m_shown && IsDrawingZoom(zoom) ? ZoomedPixels(m_shown->GetWidthInBlocks(), zoom) : 0;
}

uint64_t CMapRenderer::GetHeight(float zoom) const
{
    return m_shown && IsDrawingZoom(zoom) ? ZoomedPixels(m_shown->GetHeightInBlocks(), zoom) : 0;
}

template <class F>
void CMapRenderer::ForEachVisibleEntry(F&& f) const
{
    for (int32_t i = 0; i < m_shown->GetFieldCount(); ++i) {
        const CMapField* field = m_shown->GetField(i);
        for (int32_t e = 0; e < field->GetEntryCount(); ++e) {
            const CMapFieldEntry* entry = field->GetEntry(e);
            if (CMapLayer* layer = entry->visible ? FindMapLayer(entry->GetLayerName()) : nullptr) f(*entry, *layer);
        }
    }
}

void CMapRenderer::Draw(sdm_cPixels& target, float zoom, const CPictureBand& band) const
{
    if (!m_shown || !IsDrawingZoom(zoom)) return;
    const float block = 8.0f * zoom;
    const unsigned pictureWidth = band.PictureWidth(target.getWidth());
    const unsigned pictureHeight = band.PictureHeight(target.getHeight());
    ForEachVisibleEntry([&](const CMapFieldEntry& entry, CMapLayer& layer) {
        int32_t x = 0, y = 0;
        if (Place(entry.x, zoom, float(layer.GetWidth()) * block, pictureWidth, &x) &&
            Place(entry.y, zoom, float(layer.GetHeight()) * block, pictureHeight, &y))
            layer.Draw(&target, x, y, 0, 0, zoom, band);
    });
}

void CMapRenderer::DropCachesAbove(float zoom, uint64_t pictureRow) const
{
    if (!m_shown || !IsDrawingZoom(zoom)) return;
    ForEachVisibleEntry([&](const CMapFieldEntry& entry, CMapLayer& layer) {
        // The layer's row under pictureRow, less a margin for the rounding of placements and scaled
        // copies (a tile dropped too early is only drawn again); a layer the picture has passed lets
        // go of everything.
        const double row = (double(pictureRow) - double(entry.y) * double(zoom)) / double(zoom) - 2.0 / double(zoom) - 2.0;
        const double layerRows = 8.0 * double(layer.GetHeight());
        layer.DropCacheAbove(row <= 0.0 ? 0u : row >= layerRows ? ~0u : unsigned(row));
    });
}

namespace {

// One entry's layer as the map view draws it: placed at left, top (target pixels), copied from the
// first block that reaches the target, the part of that block that lies before the edge included.
void DrawEntryScrolled(sdm_cPixels& target, CMapLayer& layer, double left, double top, float zoom)
{
    const double block = 8.0 * double(zoom);
    if (left >= double(target.getWidth()) || top >= double(target.getHeight()) ||
        left + double(layer.GetWidth()) * block <= 0.0 || top + double(layer.GetHeight()) * block <= 0.0)
        return;
    const int x = int(left), y = int(top);
    const int firstColumn = x < 0 ? int(double(-x) / block) : 0;
    const int firstLine = y < 0 ? int(double(-y) / block) : 0;
    layer.Draw(&target, x + int(firstColumn * block), y + int(firstLine * block), std::min(x, 0), std::min(y, 0), zoom);
}

} // namespace

void CMapRenderer::DrawScrolled(const CTileMap& map, sdm_cPixels& target, float zoom, int64_t originX, int64_t originY)
{
    if (!IsDrawingZoom(zoom)) return;
    for (int32_t f = 0; f < map.GetFieldCount(); ++f) {
        const CMapField* field = map.GetField(f);
        for (int32_t e = 0; e < field->GetEntryCount(); ++e) {
            const CMapFieldEntry* entry = field->GetEntry(e);
            CMapLayer* layer = entry->visible ? FindMapLayer(entry->GetLayerName()) : nullptr;
            // The offset is placed as Draw places it, truncated toward zero, before the scrolling
            // moves it by whole pixels.
            if (layer)
                DrawEntryScrolled(target, *layer, std::trunc(double(float(entry->x) * zoom)) + double(originX),
                                  std::trunc(double(float(entry->y) * zoom)) + double(originY), zoom);
        }
    }
}

bool CMapRenderer::PrepareBlackTarget(sdm_cPixelsDx& target, unsigned width, unsigned height)
{
    return target.setGeometry(width, height, 32) && target.clear(0.0f, 0.0f, 0.0f);
}
