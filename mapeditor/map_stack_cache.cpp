/*
 * Keeps a map's visible layers blended together as one picture per supported zoom, cut into square
 * pieces held in tiles of the shared pool. Update compares the map's entries with those a picture
 * was drawn from and redraws or lets go of the pieces that changed; Draw fetches the pieces an
 * area needs, drawing absent ones on several threads, and then lays their rows on the target. A
 * piece is named by a slot, its row in the upper 16 bits and its column in the lower. The pool can
 * take a tile back during any Acquire, so tile pointers are checked against the slot table before
 * use.
 */
#include "mapeditor/map_stack_cache.h"

#include "display/pixels_dx.h"
#include "foundation/task_threads.h"
#include "mapeditor/blend_row.h"
#include "mapeditor/layer_cache.h"
#include "mapeditor/layer_cache_tile.h"
#include "mapeditor/layer_tile_pool.h"
#include "mapeditor/map_field.h"
#include "mapeditor/map_layer.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/tile_map.h"

#include <algorithm>
#include <cmath>
#include <utility>

static_assert(CMapStackCache::kTileSize == CLayerCache::kTileSize, "pieces are the pool's tiles");
// Piece edges therefore fall on redraw squares, so rounding a region outward in Invalidate can
// never leave its piece.
static_assert(CMapStackCache::kTileSize % CMapStackCache::kRedrawSquare == 0);

namespace {

// The order matters: Redraw derives its reduction and widening from the position in this table.
constexpr float kZooms[CMapStackCache::kZoomCount] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f};
// Columns and rows of pieces a slot can name.
constexpr int64_t kMaxPieces = 1 << 16;

// Plain division truncates toward zero, so negative values take their own branch: FloorTo(-5, 8)
// is -8, and CeilTo(13, 8) is 16.
int64_t FloorTo(int64_t value, int64_t step) { return value >= 0 ? value / step * step : -((-value + step - 1) / step * step); }
int64_t CeilTo(int64_t value, int64_t step) { return -FloorTo(-value, step); }

// Where an offset lands at zoom: truncated toward zero, as the map renderer places entries.
int64_t Placed(int32_t offset, float zoom) { return int64_t(std::trunc(double(float(offset) * zoom))); }

// Exact for whole blocks at the five zooms: 8 pixels become 2, 4, 8, 16 or 32.
int64_t Zoomed(int64_t pixels, float zoom) { return int64_t(double(pixels) * double(zoom)); }

} // namespace

// Right and bottom are exclusive. Rectangles that do not meet give edges that touch or cross, so
// callers test IsEmpty before using the result.
CContentRect CContentRect::Intersected(const CContentRect& other) const
{
    return CContentRect{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                        std::min(bottom, other.bottom)};
}

// An exact comparison suffices because the five zooms are powers of two, which a float holds
// exactly. Any other zoom has no picture: Update then does nothing and Draw returns false.
int32_t CMapStackCache::ZoomIndex(float zoom)
{
    for (uint32_t i = 0; i < kZoomCount; ++i)
        if (zoom == kZooms[i]) return int32_t(i);
    return -1;
}

CMapStackCache::~CMapStackCache() { DropAll(); }

// Showing the same map again keeps its pieces. The pointer is kept and read at later updates and
// draws, so the map must stay alive while it is shown.
void CMapStackCache::ShowMap(const CTileMap* map)
{
    if (map == m_map) return;
    DropAll();
    m_map = map;
}

// Removes the slot before the tile goes back to the pool, so the table never names a tile given
// away. It changes the table, so it must not be called while iterating over it.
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
        // Replacing the whole picture also discards the entries it was drawn from, so a later
        // Update does not compare against a picture that is gone.
        picture = Picture{};
    }
}

// The counterpart of Release for a tile the pool takes back: the slot is erased, but the tile is
// not released a second time.
void CMapStackCache::Forget(uint32_t level, uint32_t slot)
{
    if (level < kZoomCount) m_pictures[level].tiles.erase(slot);
}

uint32_t CMapStackCache::GetTileCountInMemory(float zoom) const
{
    const int32_t level = ZoomIndex(zoom);
    return level < 0 ? 0 : uint32_t(m_pictures[level].tiles.size());
}

// Snapshots the entries in drawing order, field by field, leaving out hidden ones and those
// without a layer. The layer pointers are meant for immediate use; Update clears them in the copy
// it stores.
std::vector<CMapStackCache::EntryState> CMapStackCache::VisibleEntries() const
{
    std::vector<EntryState> entries;
    for (int32_t f = 0; m_map && f < m_map->GetFieldCount(); ++f) {
        const CMapField* field = m_map->GetField(f);
        for (int32_t e = 0; e < field->GetEntryCount(); ++e) {
            const CMapFieldEntry* entry = field->GetEntry(e);
            CMapLayer* layer = entry->visible ? FindMapLayer(entry->GetLayerName()) : nullptr;
            // The size is copied with the revision, so that the old extent can still be worked out
            // after the layer was resized or removed.
            if (layer)
                entries.push_back(EntryState{layer->GetSerial(), layer->GetRevision(), entry->x, entry->y,
                                             layer->GetWidth(), layer->GetHeight(), layer});
        }
    }
    return entries;
}

// Offset and size are scaled separately, which keeps each block a whole number of pixels. An
// offset of 10 and a width of 3 blocks at zoom 0.25 give left 2 (2.5 truncated) and right 2 + 6 =
// 8.
CContentRect CMapStackCache::Extent(const EntryState& entry, float zoom)
{
    const int64_t left = Placed(entry.x, zoom), top = Placed(entry.y, zoom);
    return CContentRect{left, top, left + Zoomed(int64_t(entry.width) * 8, zoom),
                        top + Zoomed(int64_t(entry.height) * 8, zoom)};
}

// Returns the changed areas in pixels of the zoomed picture, for the caller to repaint. Only the
// picture of this zoom is brought up to date; the others keep their own entries and catch up at
// their own Update.
std::vector<CContentRect> CMapStackCache::Update(float zoom)
{
    const int32_t level = ZoomIndex(zoom);
    if (level < 0 || !m_map) return {};
    Picture& picture = m_pictures[level];
    std::vector<EntryState> now = VisibleEntries();
    std::vector<CContentRect> changed;
    // The first Update of a picture has nothing to compare with: it records the entries and
    // reports no change.
    const size_t count = picture.known ? std::max(picture.entries.size(), now.size()) : 0;
    for (size_t i = 0; i < count; ++i) {
        const EntryState* was = i < picture.entries.size() ? &picture.entries[i] : nullptr;
        const EntryState* is = i < now.size() ? &now[i] : nullptr;
        if (was && is && was->SamePlace(*is)) {
            CCellRect cells;
            // When the layer cannot tell which cells changed since that revision, the entire entry
            // counts as changed.
            if (!is->layer->GetChangesSince(was->revision, &cells)) {
                changed.push_back(Extent(*is, zoom));
                continue;
            }
            // Cell rectangles include their right and bottom cells, unlike content rectangles,
            // hence the minus 1 here and the plus 1 below. Cells 2 to 3 at zoom 0.5 become pixels
            // 8 to 16 from the entry's left edge.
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
    // The stored entries outlive this call and their layers may not, so no layer pointer is kept;
    // the next Update reads layers from its fresh list.
    for (EntryState& entry : now) entry.layer = nullptr;
    picture.entries = std::move(now);
    picture.known = true;
    // The content starts at (0, 0): nothing before it is ever shown.
    const CContentRect shown{0, 0, INT64_MAX, INT64_MAX};
    std::erase_if(changed, [&](CContentRect& rect) { return (rect = rect.Intersected(shown)).IsEmpty(); });
    for (const CContentRect& rect : changed) Invalidate(uint32_t(level), rect);
    return changed;
}

// Brings the pieces in memory that rect touches up to date, redrawing just the touched squares. A
// piece that cannot be redrawn is released, since its region may already be cleared or half drawn.
void CMapStackCache::Invalidate(uint32_t level, const CContentRect& rect)
{
    // Listed first: pieces out of date all over are let go, which changes the list of pieces in memory.
    std::vector<std::pair<uint32_t, CContentRect>> hits;
    for (const auto& [slot, tile] : m_pictures[level].tiles) {
        const int64_t left = int64_t(slot & 0xFFFF) * kTileSize, top = int64_t(slot >> 16) * kTileSize;
        const CContentRect piece{left, top, left + kTileSize, top + kTileSize};
        const CContentRect hit = piece.Intersected(rect);
        if (hit.IsEmpty()) continue;
        hits.emplace_back(slot, CContentRect{FloorTo(hit.left, kRedrawSquare), FloorTo(hit.top, kRedrawSquare),
                                             CeilTo(hit.right, kRedrawSquare), CeilTo(hit.bottom, kRedrawSquare)});
    }
    // Gathered once for the whole list, and not at all when no piece is hit.
    const std::vector<EntryState> entries = hits.empty() ? std::vector<EntryState>() : VisibleEntries();
    for (const auto& [slot, region] : hits) {
        const uint32_t column = slot & 0xFFFF, row = slot >> 16;
        const int64_t side = region.right - region.left, height = region.bottom - region.top;
        // Looked up again instead of remembering the tile in the list, so a slot emptied in the
        // meantime is skipped.
        const auto it = m_pictures[level].tiles.find(slot);
        if (it == m_pictures[level].tiles.end()) continue;
        // A piece out of date all over is drawn again when it is next needed.
        if ((side == kTileSize && height == kTileSize) || !PrepareScratch(1) ||
            !Redraw(level, column, row, *it->second, region, entries, *m_scratch[0]))
            Release(level, slot);
    }
}

// Draws region, given in picture pixels and lying inside the piece, from the entries in order. On
// false the region is unfinished and the caller must release the piece. DrawMissing runs this on
// several threads at once, so each call needs its own tile and scratch, and entries is only read.
bool CMapStackCache::Redraw(uint32_t level, uint32_t column, uint32_t row, CLayerCacheTile& tile,
                            const CContentRect& region, const std::vector<EntryState>& entries, Scratch& scratch) const
{
    const int64_t left = int64_t(column) * kTileSize, top = int64_t(row) * kTileSize;
    sdm_cPixelsDx& pixels = tile.pixels;
    // The clear takes positions within the tile, so the piece's corner is subtracted. Black is
    // what blending treats as transparent, so places without any layer let Draw's ground show
    // through.
    if (!pixels.clear(float(region.left - left), float(region.top - top), float(region.right - region.left),
                      float(region.bottom - region.top), 0.0f, 0.0f, 0.0f))
        return false;
    // Below zoom 1 the blocks are drawn reduced, as the layers' reduced renderings hold them; above
    // it they are drawn at full size and each pixel laid on a square of the picture's.
    const int32_t reduction = level < 2 ? 4 >> level : 1;
    const int32_t shift = level > 2 ? int32_t(level) - 2 : 0;
    // Levels 0 to 4 give reductions 4, 2, 1, 1, 1 and shifts 0, 0, 0, 1, 2, so a block takes 2, 4,
    // 8, 8, 8 pixels in the scratch and 2, 4, 8, 16, 32 in the picture.
    const int32_t blockPixels = 8 / reduction;       // a block's side in the scratch
    const int64_t side = int64_t(blockPixels) << shift; // and in the picture
    const float zoom = kZooms[level];
    for (const EntryState& entry : entries) {
        const CContentRect extent = Extent(entry, zoom);
        const CContentRect hit = extent.Intersected(region);
        if (hit.IsEmpty()) continue;
        // The entry's blocks that reach region, whole: partly covered ones as well, so that every
        // block is drawn as the layer's own rendering draws it.
        const CCellRect cells{int32_t((hit.left - extent.left) / side), int32_t((hit.top - extent.top) / side),
                              int32_t((hit.right - 1 - extent.left) / side),
                              int32_t((hit.bottom - 1 - extent.top) / side)};
        // The first of these cells lands at the scratch's corner, so the source position below is
        // counted from that cell. At zoom 2, a hit starting 20 pixels into the entry begins in
        // cell 1 (side 16), 4 picture pixels in, which is scratch pixel 4 >> 1 = 2.
        entry.layer->RenderBlocks(scratch.cells, cells.left * blockPixels, cells.top * blockPixels, cells, reduction);
        if (!BlendOnto(pixels, hit.Translated(-left, -top), scratch, hit.left - extent.left - cells.left * side,
                       hit.top - extent.top - cells.top * side, shift))
            return false;
    }
    return true;
}

namespace {

// to[i] = from[(first + i) >> shift] for n pixels: a row of source widened 1 << shift times.
template <class P>
void WidenRow(void* to, const void* from, int64_t first, uint32_t n, int32_t shift)
{
    P* d = static_cast<P*>(to);
    const P* s = static_cast<const P*>(from);
    // With shift 2 and first 5, the source pixels read are 1, 1, 1, 2, 2, 2, 2, 3: a region may
    // start in the middle of a widened pixel.
    for (uint32_t i = 0; i < n; ++i) d[i] = s[(first + i) >> shift];
}

} // namespace

// Blends the scratch onto rect of the target. fromX and fromY count widened pixels, not scratch
// pixels. rect must be no wider than a piece, because the widened row has room for no more.
bool CMapStackCache::BlendOnto(sdm_cPixelsDx& target, const CContentRect& rect, Scratch& scratch, int64_t fromX,
                               int64_t fromY, int32_t shift)
{
    sdm_cPixelsDx& source = scratch.cells;
    auto* to = static_cast<uint8_t*>(target.drawBegin());
    auto* from = static_cast<const uint8_t*>(source.drawBegin());
    if (to && from) {
        const size_t bytesPerPixel = target.getBitsPerPixel() / 8;
        const uint32_t n = uint32_t(rect.right - rect.left);
        to += size_t(rect.top) * target.getPitch() + size_t(rect.left) * bytesPerPixel;
        int64_t widened = -1; // the source row scratch.widened holds
        for (int64_t y = 0; y < rect.bottom - rect.top; ++y) {
            const int64_t sourceRow = (fromY + y) >> shift;
            const uint8_t* row = from + size_t(sourceRow) * source.getPitch();
            // Neighbouring target rows share a source row, 1 << shift of them, so each is widened
            // once and reused. Without a shift the source row is blended directly.
            if (shift && sourceRow != widened) {
                if (bytesPerPixel == 2)
                    WidenRow<uint16_t>(scratch.widened.data(), row, fromX, n, shift);
                else
                    WidenRow<uint32_t>(scratch.widened.data(), row, fromX, n, shift);
                widened = sourceRow;
            }
            BlendPixelRow(to + size_t(y) * target.getPitch(),
                          shift ? scratch.widened.data() : row + size_t(fromX) * bytesPerPixel, n,
                          uint32_t(bytesPerPixel));
        }
    }
    // Each buffer is ended only if its own drawBegin succeeded, also when the other one failed.
    if (to) target.drawEnd();
    if (from) source.drawEnd();
    return to && from;
}

// Makes one scratch ready for each of count threads. Scratches are kept between calls, and a
// buffer is made again only when its size or depth no longer fits.
bool CMapStackCache::PrepareScratch(unsigned count)
{
    // Room for a piece's blocks and one more block each way, at the largest block side drawn.
    constexpr unsigned kSide = unsigned(kTileSize) + 8;
    while (m_scratch.size() < count) m_scratch.push_back(std::make_unique<Scratch>());
    for (unsigned i = 0; i < count; ++i) {
        Scratch& scratch = *m_scratch[i];
        if (!scratch.cells.hasGeometry(kSide, kSide, m_depth) && !scratch.cells.setGeometry(kSide, kSide, m_depth))
            return false;
        // Sized here, so that drawing a piece never allocates (pieces are drawn on other threads).
        scratch.widened.resize(size_t(kTileSize) * sizeof(uint32_t));
    }
    return true;
}

// Draws the absent pieces of rect in parallel. Tiles are acquired and released on the calling
// thread, and the threads in between only draw. Failures are not reported: Tile tries those pieces
// again. rect must lie within the range a slot can name, which Draw checks first.
void CMapStackCache::DrawMissing(uint32_t level, const CContentRect& rect)
{
    auto& tiles = m_pictures[level].tiles;
    std::vector<std::pair<uint32_t, CLayerCacheTile*>> missing;
    for (int64_t top = FloorTo(rect.top, kTileSize); top < rect.bottom; top += kTileSize)
        for (int64_t left = FloorTo(rect.left, kTileSize); left < rect.right; left += kTileSize) {
            const uint32_t slot = Slot(uint32_t(left / kTileSize), uint32_t(top / kTileSize));
            if (tiles.contains(slot)) continue;
            CLayerCacheTile* tile = CLayerTilePool::Instance().Acquire(this, level, slot, m_depth);
            if (!tile) break;
            // Entered before it is drawn, so that if a later Acquire takes the tile back, the
            // check after the loop notices.
            tiles[slot] = tile;
            missing.emplace_back(slot, tile);
        }
    // A pool too small for them all took some back for the later ones.
    std::erase_if(missing, [&](const auto& piece) {
        const auto it = tiles.find(piece.first);
        return it == tiles.end() || it->second != piece.second;
    });
    CTaskThreads& threads = CTaskThreads::Shared();
    const unsigned count = unsigned(std::min<size_t>(threads.Count(), missing.size()));
    // Bytes rather than vector<bool>, whose neighbouring elements share storage and could not be
    // written from different threads.
    std::vector<uint8_t> drawn(missing.size(), 0);
    if (count > 0 && PrepareScratch(count)) {
        const std::vector<EntryState> entries = VisibleEntries();
        threads.RunParts(count, [&](unsigned part) {
            // The pieces are dealt out in turn: with 3 parts, part 1 draws pieces 1, 4, 7 and so
            // on. No piece is drawn by two threads, and each part has its own scratch.
            for (size_t i = part; i < missing.size(); i += count) {
                const auto [slot, tile] = missing[i];
                const int64_t left = int64_t(slot & 0xFFFF) * kTileSize, top = int64_t(slot >> 16) * kTileSize;
                drawn[i] = Redraw(level, slot & 0xFFFF, slot >> 16, *tile,
                                  CContentRect{left, top, left + kTileSize, top + kTileSize}, entries, *m_scratch[part]);
            }
        });
    }
    // An undrawn piece left in the table would pass for a finished one in Tile.
    for (size_t i = 0; i < missing.size(); ++i)
        if (!drawn[i]) Release(level, missing[i].first);
}

// Returns the piece, drawing it on this thread if it is absent, or null when no tile can be had or
// drawing fails. A later call may cause the pool to reuse the returned tile.
CLayerCacheTile* CMapStackCache::Tile(uint32_t level, uint32_t column, uint32_t row)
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
    if (!PrepareScratch(1) || !Redraw(level, column, row, *tile, CContentRect{left, top, left + kTileSize, top + kTileSize},
                                      VisibleEntries(), *m_scratch[0])) {
        Release(level, slot);
        return nullptr;
    }
    return tile;
}

// Lays area, in picture pixels, on the target with its top-left corner at (x, y). False means that
// nothing was drawn on the target; true is also returned when no part of area falls on it.
bool CMapStackCache::Draw(sdm_cPixels& targetPixels, int32_t x, int32_t y, const CContentRect& area, float zoom,
                          const Ground& ground)
{
    const int32_t level = ZoomIndex(zoom);
    auto* target = dynamic_cast<sdm_cPixelsDx*>(&targetPixels);
    if (level < 0 || !m_map || !target || !target->m_pddSurface) return false;
    const unsigned depth = target->getBitsPerPixel();
    if (depth != 16 && depth != 32) return false;
    // Rows are blended without conversion, so pieces of another depth are useless, at the other
    // zooms too.
    if (depth != m_depth) {
        DropAll();
        m_depth = depth;
    }
    // Pieces are drawn from the entries the picture knows, so that the next Update sees what changes.
    if (!m_pictures[level].known) Update(zoom);
    // What of area lands on the target.
    const int64_t dx = int64_t(x) - area.left, dy = int64_t(y) - area.top;
    // Adding dx turns a picture column into a target column. With x = 10 and area.left = 100, dx
    // is -90, so a target 640 wide can show columns 90 to 730.
    const CContentRect onTarget = area.Intersected(
        CContentRect{-dx, -dy, int64_t(target->getWidth()) - dx, int64_t(target->getHeight()) - dy});
    if (onTarget.IsEmpty()) return true;
    // A slot has 16 bits each for column and row; a piece beyond that would share its slot with
    // another.
    if (onTarget.left < 0 || onTarget.top < 0 || onTarget.right > kMaxPieces * kTileSize ||
        onTarget.bottom > kMaxPieces * kTileSize)
        return false;
    sdm_cSurface& surface = *target->m_pddSurface;
    // Tested before the pieces are drawn, so that no work goes into a target that cannot take it.
    if (surface.IsLost() || surface.IsBusy()) return false;
    DrawMissing(uint32_t(level), onTarget);
    // Every piece the area shows is had first, then held for reading while the rows are laid on
    // the target, a band of rows on each of the process's threads for a large area.
    struct Shown
    {
        CLayerCacheTile* tile;
        const uint8_t* bits;
        CContentRect part; // of the area, in the piece whose top-left corner is (left, top)
        int64_t left, top;
    };
    std::vector<Shown> shown;
    for (int64_t top = FloorTo(onTarget.top, kTileSize); top < onTarget.bottom; top += kTileSize)
        for (int64_t left = FloorTo(onTarget.left, kTileSize); left < onTarget.right; left += kTileSize) {
            CLayerCacheTile* tile = Tile(uint32_t(level), uint32_t(left / kTileSize), uint32_t(top / kTileSize));
            if (!tile || !tile->pixels.hasSameFormat(*target)) return false;
            shown.push_back(Shown{tile, nullptr,
                                  onTarget.Intersected(CContentRect{left, top, left + kTileSize, top + kTileSize}), left, top});
        }
    // A pool too small for the whole area took some of them back for the later ones.
    const auto& tiles = m_pictures[level].tiles;
    for (const Shown& piece : shown) {
        // A tile taken back may already hold another piece, so the slot must still name the very
        // same tile.
        const auto it = tiles.find(Slot(uint32_t(piece.left / kTileSize), uint32_t(piece.top / kTileSize)));
        if (it == tiles.end() || it->second != piece.tile) return false;
    }
    bool ok = true;
    // The assignment comes before ok, so drawBegin is tried on each piece even after a failure;
    // the loop at the end then ends exactly those that began.
    for (Shown& piece : shown) ok = (piece.bits = static_cast<const uint8_t*>(piece.tile->pixels.drawBegin())) && ok;
    uint8_t* bits = ok ? static_cast<uint8_t*>(target->drawBegin()) : nullptr;
    if (bits) {
        const size_t bytesPerPixel = depth / 8, pitch = target->getPitch();
        const int64_t rows = onTarget.bottom - onTarget.top;
        CTaskThreads& threads = CTaskThreads::Shared();
        const unsigned parts = threads.PartsFor(uint64_t(rows * (onTarget.right - onTarget.left)) * bytesPerPixel);
        threads.RunParts(parts, [&](unsigned band) {
            // Each band ends where the next begins, without gaps or overlap: 100 rows in 3 parts
            // split at 33 and 66. The threads thus never write the same target row.
            const int64_t first = onTarget.top + rows * band / parts, end = onTarget.top + rows * (band + 1) / parts;
            for (const Shown& piece : shown) {
                const size_t tilePitch = piece.tile->pixels.getPitch();
                const uint32_t n = uint32_t(piece.part.right - piece.part.left);
                for (int64_t row = std::max(first, piece.part.top); row < std::min(end, piece.part.bottom); ++row) {
                    uint8_t* to = bits + size_t(row + dy) * pitch + size_t(piece.part.left + dx) * bytesPerPixel;
                    const uint8_t* from = piece.bits + size_t(row - piece.top) * tilePitch +
                                          size_t(piece.part.left - piece.left) * bytesPerPixel;
                    // ground is asked by target row and may be called from several threads at
                    // once. Where it gives no row, the piece is blended onto what the target
                    // already holds.
                    const auto* under = ground ? static_cast<const uint8_t*>(ground(int32_t(row + dy))) : nullptr;
                    if (under)
                        BlendPixelRowOnto(to, from, under + size_t(piece.part.left + dx) * bytesPerPixel, n,
                                          uint32_t(bytesPerPixel));
                    else
                        BlendPixelRow(to, from, n, uint32_t(bytesPerPixel));
                }
            }
        });
        target->drawEnd();
    }
    for (const Shown& piece : shown)
        if (piece.bits) piece.tile->pixels.drawEnd();
    return bits != nullptr;
}
