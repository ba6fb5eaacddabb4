#include "mapeditor/map_stack_cache.h"

#include "display/pixels_dx.h"
#include "mapeditor/blend_row.h"
#include "mapeditor/layer_cache.h"
#include "mapeditor/layer_cache_tile.h"
#include "mapeditor/layer_tile_pool.h"
#include "mapeditor/map_field.h"
#include "mapeditor/map_layer.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_renderer.h"
#include "mapeditor/tile_map.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

static_assert(CMapStackCache::kTileSize == CLayerCache::kTileSize, "pieces are the pool's tiles");
static_assert(CMapStackCache::kTileSize % CMapStackCache::kRedrawSquare == 0);

namespace {

constexpr float kZooms[CMapStackCache::kZoomCount] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f};
// Columns and rows of pieces a slot can name.
constexpr int64_t kMaxPieces = 1 << 16;

int64_t FloorTo(int64_t value, int64_t step) { return value >= 0 ? value / step * step : -((-value + step - 1) / step * step); }
int64_t CeilTo(int64_t value, int64_t step) { return -FloorTo(-value, step); }

// Where an offset lands at zoom: truncated toward zero, as the map renderer places entries.
int64_t Placed(int32_t offset, float zoom) { return int64_t(std::trunc(double(float(offset) * zoom))); }

int64_t Zoomed(int64_t pixels, float zoom) { return int64_t(double(pixels) * double(zoom)); }

} // namespace

CContentRect CContentRect::Intersected(const CContentRect& other) const
{
    return CContentRect{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                        std::min(bottom, other.bottom)};
}

int32_t CMapStackCache::ZoomIndex(float zoom)
{
    for (uint32_t i = 0; i < kZoomCount; ++i)
        if (zoom == kZooms[i]) return int32_t(i);
    return -1;
}

CMapStackCache::~CMapStackCache() { DropAll(); }

void CMapStackCache::ShowMap(const CTileMap* map)
{
    if (map == m_map) return;
    DropAll();
    m_map = map;
}

void CMapStackCache::Release(uint32_t level, uint32_t slot)
{
    auto& tiles = m_pictures[level].tiles;
    const auto it = tiles.find(slot);
    if (it == tiles.end()) return;
    CLayerCacheTile* tile = it->second;
    tiles.erase(it);
    CLayerTilePool::Instance().Release(tile);
}

void CMapStackCache::DropAll()
{
    for (Picture& picture : m_pictures) {
        for (auto& [slot, tile] : picture.tiles) CLayerTilePool::Instance().Release(tile);
        picture = Picture{};
    }
}

void CMapStackCache::Forget(uint32_t level, uint32_t slot)
{
    if (level < kZoomCount) m_pictures[level].tiles.erase(slot);
}

uint32_t CMapStackCache::GetTileCountInMemory(float zoom) const
{
    const int32_t level = ZoomIndex(zoom);
    return level < 0 ? 0 : uint32_t(m_pictures[level].tiles.size());
}

std::vector<CMapStackCache::EntryState> CMapStackCache::VisibleEntries() const
{
    std::vector<EntryState> entries;
    for (int32_t f = 0; m_map && f < m_map->GetFieldCount(); ++f) {
        const CMapField* field = m_map->GetField(f);
        for (int32_t e = 0; e < field->GetEntryCount(); ++e) {
            const CMapFieldEntry* entry = field->GetEntry(e);
            CMapLayer* layer = entry->visible ? FindMapLayer(entry->GetLayerName()) : nullptr;
            if (layer)
                entries.push_back(EntryState{layer->GetSerial(), layer->GetRevision(), entry->x, entry->y,
                                             layer->GetWidth(), layer->GetHeight(), layer});
        }
    }
    return entries;
}

CContentRect CMapStackCache::Extent(const EntryState& entry, float zoom)
{
    const int64_t left = Placed(entry.x, zoom), top = Placed(entry.y, zoom);
    return CContentRect{left, top, left + Zoomed(int64_t(entry.width) * 8, zoom),
                        top + Zoomed(int64_t(entry.height) * 8, zoom)};
}

std::vector<CContentRect> CMapStackCache::Update(float zoom)
{
    const int32_t level = ZoomIndex(zoom);
    if (level < 0 || !m_map) return {};
    Picture& picture = m_pictures[level];
    std::vector<EntryState> now = VisibleEntries();
    std::vector<CContentRect> changed;
    const size_t count = picture.known ? std::max(picture.entries.size(), now.size()) : 0;
    for (size_t i = 0; i < count; ++i) {
        const EntryState* was = i < picture.entries.size() ? &picture.entries[i] : nullptr;
        const EntryState* is = i < now.size() ? &now[i] : nullptr;
        if (was && is && was->SamePlace(*is)) {
            CCellRect cells;
            if (!is->layer->GetChangesSince(was->revision, &cells)) {
                changed.push_back(Extent(*is, zoom));
                continue;
            }
            cells = cells.Intersected(CCellRect{0, 0, is->width - 1, is->height - 1});
            if (cells.IsEmpty()) continue;
            const CContentRect extent = Extent(*is, zoom);
            changed.push_back(CContentRect{extent.left + Zoomed(int64_t(cells.left) * 8, zoom),
                                           extent.top + Zoomed(int64_t(cells.top) * 8, zoom),
                                           extent.left + Zoomed((int64_t(cells.right) + 1) * 8, zoom),
                                           extent.top + Zoomed((int64_t(cells.bottom) + 1) * 8, zoom)});
            continue;
        }
        // Whatever lies under or over an entry that moved in the order is drawn again as well:
        // every place whose entry differs counts with both its extents.
        if (was) changed.push_back(Extent(*was, zoom));
        if (is) changed.push_back(Extent(*is, zoom));
    }
    for (EntryState& entry : now) entry.layer = nullptr;
    picture.entries = std::move(now);
    picture.known = true;
    // The content starts at (0, 0): nothing before it is ever shown.
    const CContentRect shown{0, 0, INT64_MAX, INT64_MAX};
    std::erase_if(changed, [&](CContentRect& rect) { return (rect = rect.Intersected(shown)).IsEmpty(); });
    for (const CContentRect& rect : changed) Invalidate(uint32_t(level), rect, zoom);
    return changed;
}

void CMapStackCache::Invalidate(uint32_t level, const CContentRect& rect, float zoom)
{
    // Listed first: redrawing may take pieces back, which changes the list of pieces in memory.
    std::vector<std::pair<uint32_t, CContentRect>> hits;
    for (const auto& [slot, tile] : m_pictures[level].tiles) {
        const int64_t left = int64_t(slot & 0xFFFF) * kTileSize, top = int64_t(slot >> 16) * kTileSize;
        const CContentRect piece{left, top, left + kTileSize, top + kTileSize};
        const CContentRect hit = piece.Intersected(rect);
        if (hit.IsEmpty()) continue;
        hits.emplace_back(slot, CContentRect{FloorTo(hit.left, kRedrawSquare), FloorTo(hit.top, kRedrawSquare),
                                             CeilTo(hit.right, kRedrawSquare), CeilTo(hit.bottom, kRedrawSquare)});
    }
    for (const auto& [slot, region] : hits) {
        const uint32_t column = slot & 0xFFFF, row = slot >> 16;
        const int64_t side = region.right - region.left, height = region.bottom - region.top;
        const auto it = m_pictures[level].tiles.find(slot);
        if (it == m_pictures[level].tiles.end()) continue;
        // A piece out of date all over is drawn again when it is next needed.
        if ((side == kTileSize && height == kTileSize) || !Redraw(level, column, row, it->second, region, zoom))
            Release(level, slot);
    }
}

bool CMapStackCache::Redraw(uint32_t level, uint32_t column, uint32_t row, CLayerCacheTile* tile,
                            const CContentRect& region, float zoom)
{
    const int64_t left = int64_t(column) * kTileSize, top = int64_t(row) * kTileSize;
    const bool whole = region == CContentRect{left, top, left + kTileSize, top + kTileSize};
    sdm_cPixelsDx* target = &tile->pixels;
    if (!whole) {
        if (!m_scratch) m_scratch = std::make_unique<sdm_cPixelsDx>(false, nullptr, true);
        const unsigned w = unsigned(region.right - region.left), h = unsigned(region.bottom - region.top);
        if (!m_scratch->hasGeometry(w, h, m_depth) && !m_scratch->setGeometry(w, h, m_depth)) return false;
        target = m_scratch.get();
    }
    if (!target->clear(0.0f, 0.0f, 0.0f)) return false;
    CMapRenderer::DrawScrolled(*m_map, *target, zoom, -region.left, -region.top);
    // Drawing the layers may have taken pieces back to make room for theirs, this one included.
    const auto it = m_pictures[level].tiles.find(Slot(column, row));
    if (it == m_pictures[level].tiles.end() || it->second != tile) return false;
    if (whole) return true;
    const uint8_t* from = static_cast<const uint8_t*>(m_scratch->drawBegin());
    uint8_t* to = static_cast<uint8_t*>(tile->pixels.drawBegin());
    if (from && to) {
        const size_t bytesPerPixel = m_depth / 8;
        const size_t rowBytes = size_t(region.right - region.left) * bytesPerPixel;
        to += size_t(region.top - top) * tile->pixels.getPitch() + size_t(region.left - left) * bytesPerPixel;
        for (int64_t y = 0; y < region.bottom - region.top; ++y)
            std::memcpy(to + size_t(y) * tile->pixels.getPitch(), from + size_t(y) * m_scratch->getPitch(), rowBytes);
    }
    if (to) tile->pixels.drawEnd();
    if (from) m_scratch->drawEnd();
    return from && to;
}

CLayerCacheTile* CMapStackCache::Tile(uint32_t level, uint32_t column, uint32_t row, float zoom)
{
    auto& tiles = m_pictures[level].tiles;
    const uint32_t slot = Slot(column, row);
    if (const auto it = tiles.find(slot); it != tiles.end()) {
        CLayerTilePool::Instance().Touch(it->second);
        return it->second;
    }
    CLayerCacheTile* tile = CLayerTilePool::Instance().Acquire(this, level, slot, m_depth);
    if (!tile) return nullptr;
    tiles[slot] = tile;
    const int64_t left = int64_t(column) * kTileSize, top = int64_t(row) * kTileSize;
    if (!Redraw(level, column, row, tile, CContentRect{left, top, left + kTileSize, top + kTileSize}, zoom)) {
        Release(level, slot);
        return nullptr;
    }
    return tile;
}

bool CMapStackCache::Draw(sdm_cPixels& targetPixels, int32_t x, int32_t y, const CContentRect& area, float zoom,
                          const Ground& ground)
{
    const int32_t level = ZoomIndex(zoom);
    auto* target = dynamic_cast<sdm_cPixelsDx*>(&targetPixels);
    if (level < 0 || !m_map || !target || !target->m_pddSurface) return false;
    const unsigned depth = target->getBitsPerPixel();
    if (depth != 16 && depth != 32) return false;
    if (depth != m_depth) {
        DropAll();
        m_depth = depth;
    }
    // Pieces are drawn from the entries the picture knows, so that the next Update sees what changes.
    if (!m_pictures[level].known) Update(zoom);
    // What of area lands on the target.
    const int64_t dx = int64_t(x) - area.left, dy = int64_t(y) - area.top;
    const CContentRect onTarget = area.Intersected(
        CContentRect{-dx, -dy, int64_t(target->getWidth()) - dx, int64_t(target->getHeight()) - dy});
    if (onTarget.IsEmpty()) return true;
    if (onTarget.left < 0 || onTarget.top < 0 || onTarget.right > kMaxPieces * kTileSize ||
        onTarget.bottom > kMaxPieces * kTileSize)
        return false;
    sdm_cSurface& surface = *target->m_pddSurface;
    if (surface.IsLost() || surface.IsBusy()) return false;
    uint8_t* bits = static_cast<uint8_t*>(target->drawBegin());
    if (!bits) return false;
    const size_t bytesPerPixel = depth / 8;
    bool ok = true;
    for (int64_t top = FloorTo(onTarget.top, kTileSize); ok && top < onTarget.bottom; top += kTileSize) {
        for (int64_t left = FloorTo(onTarget.left, kTileSize); ok && left < onTarget.right; left += kTileSize) {
            CLayerCacheTile* tile = Tile(uint32_t(level), uint32_t(left / kTileSize), uint32_t(top / kTileSize), zoom);
            ok = tile && tile->pixels.hasSameFormat(*target);
            const uint8_t* tileBits = ok ? static_cast<const uint8_t*>(tile->pixels.drawBegin()) : nullptr;
            if (!tileBits) {
                ok = false;
                break;
            }
            const CContentRect part = onTarget.Intersected(CContentRect{left, top, left + kTileSize, top + kTileSize});
            const size_t tilePitch = tile->pixels.getPitch(), pitch = target->getPitch();
            for (int64_t row = part.top; row < part.bottom; ++row) {
                uint8_t* to = bits + size_t(row + dy) * pitch + size_t(part.left + dx) * bytesPerPixel;
                const uint8_t* from = tileBits + size_t(row - top) * tilePitch + size_t(part.left - left) * bytesPerPixel;
                const uint32_t n = uint32_t(part.right - part.left);
                const auto* under = ground ? static_cast<const uint8_t*>(ground(int32_t(row + dy))) : nullptr;
                if (under)
                    BlendPixelRowOnto(to, from, under + size_t(part.left + dx) * bytesPerPixel, n, uint32_t(bytesPerPixel));
                else
                    BlendPixelRow(to, from, n, uint32_t(bytesPerPixel));
            }
            tile->pixels.drawEnd();
        }
    }
    target->drawEnd();
    return ok;
}
