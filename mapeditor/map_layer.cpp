#include "mapeditor/map_layer.h"

#include "display/copy_geometry.h"
#include "display/display.h"
#include "display/pixels_dx.h"
#include "foundation/heap.h"
#include "foundation/message_service.h"
#include "foundation/string_table.h"
#include "foundation/wait_cursor.h"
#include "mapeditor/map_layer_line.h"
#include "mapeditor/tile_set_registry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

constexpr const char* kDefaultLayerName = "EmptyLayer";

void FillEmpty(CMapCell* cells, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) cells[i] = CMapCell::Empty();
}


// How far old cells move along one side of a resize from size to newSize: position 0 keeps the
// start (changes at the end), 2 keeps the end (changes at the start), 1 splits the difference,
// floor(d / 2) at the start and the rest at the end.
int32_t AnchorShift(int32_t position, int32_t size, int32_t newSize)
{
    const int32_t difference = newSize - size;
    if (position == 0) return 0;
    if (position == 2) return difference;
    return difference >= 0 ? difference / 2 : -((-difference) / 2);
}

// Moves the cells of a line of oldWidth cells by shift inside a line of newWidth cells (the buffer
// holds at least max(oldWidth, newWidth) cells); cells moved in from outside are empty.
void ShiftLine(CMapCell* line, int32_t oldWidth, int32_t newWidth, int32_t shift)
{
    const int32_t first = std::max(0, -shift);
    const int32_t end = std::min(oldWidth, newWidth - shift);
    if (end <= first) {
        FillEmpty(line, newWidth);
        return;
    }
    const int32_t target = first + shift;
    std::memmove(line + target, line + first, size_t(end - first) * sizeof(CMapCell));
    FillEmpty(line, target);
    FillEmpty(line + target + (end - first), newWidth - target - (end - first));
}

// The same move as ShiftLine, from a line of oldWidth cells into another line of newWidth cells.
void CopyShifted(const CMapCell* from, int32_t oldWidth, CMapCell* to, int32_t newWidth, int32_t shift)
{
    const int32_t first = std::max(0, -shift);
    const int32_t end = std::min(oldWidth, newWidth - shift);
    FillEmpty(to, newWidth);
    if (end > first) std::memcpy(to + first + shift, from + first, size_t(end - first) * sizeof(CMapCell));
}

// Whether copying count cells of from onto to would change any of them; with skipEmpty, empty
// cells of from are not copied.
bool CopyChanges(const CMapCell* to, const CMapCell* from, int64_t count, bool skipEmpty)
{
    if (!skipEmpty) return std::memcmp(to, from, size_t(count) * sizeof(CMapCell)) != 0;
    for (int64_t c = 0; c < count; ++c)
        if (!from[c].IsEmpty() && !(from[c] == to[c])) return true;
    return false;
}

uint64_t NextLayerSerial()
{
    static uint64_t serial = 0;
    return ++serial;
}

unsigned CurrentDisplayDepth()
{
    const sdm_cDisplay* display = sdm_cDisplay::getCurrent();
    return display ? display->getBitsPerPixel() : 0;
}

} // namespace

CMapLayer::CMapLayer() : CMapLayer(kDefaultLayerName) {}

CMapLayer::CMapLayer(const char* name) : m_name(name), m_serial(NextLayerSerial()) {}

CMapLayer::~CMapLayer() { FreeLines(); }

void CMapLayer::FreeLines()
{
    for (int32_t l = 0; l < m_height; ++l) CMapLayerLine::Release(m_rows[l]);
    QmFree(m_rows);
    m_rows = nullptr;
    m_width = m_height = 0;
}

void CMapLayer::Clear()
{
    m_name.Assign(kDefaultLayerName);
    FreeLines();
    m_cacheValid = 0;
    m_dirty = CCellRect{};
    // Whatever was drawn from the cells is out of date, and no mark says where.
    m_firstLogged = ++m_revision + 1;
    // The rendering keeps its size; its pixels are drawn again from the cells whenever they are needed.
    m_cache.DropTiles();
}

CMapCell CMapLayer::GetCell(int32_t column, int32_t line) const
{
    return InLayer(column, line) ? m_rows[line][column] : CMapCell::Empty();
}

CMapCell* CMapLayer::GetLine(int32_t line)
{
    return InLayer(0, line) && Unshare(line, line + 1) ? m_rows[line] : nullptr;
}

bool CMapLayer::SetCell(int32_t column, int32_t line, const CMapCell& cell)
{
    if (!InLayer(column, line)) return false;
    // Setting a cell to what it holds leaves a shared line shared.
    if (!(m_rows[line][column] == cell)) {
        if (!Unshare(line, line + 1)) return false;
        m_rows[line][column] = cell;
    }
    MarkDirty(column, line, column, line);
    return true;
}

bool CMapLayer::Unshare(int32_t first, int32_t end)
{
    for (int32_t l = first; l < end; ++l) {
        if (!CMapLayerLine::IsShared(m_rows[l])) continue;
        CMapCell* own = CMapLayerLine::CopyOf(m_rows[l]);
        if (!own) {
            GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
            return false;
        }
        CMapLayerLine::Release(m_rows[l]);
        m_rows[l] = own;
    }
    return true;
}

bool CMapLayer::ShareLines(int32_t width, int32_t height, const CMapCell* const* lines)
{
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || !lines) return false;
    for (int32_t l = 0; l < height; ++l)
        if (!lines[l] || CMapLayerLine::GetWidth(lines[l]) != width) return false;
    if (height > m_height) {
        CMapCell** rows = static_cast<CMapCell**>(QmRealloc(m_rows, size_t(height) * sizeof(CMapCell*)));
        if (!rows) {
            GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
            return false;
        }
        m_rows = rows;
    }
    // Of the same size, only the lines that are other lines than before need drawing again.
    CCellRect changed{0, 0, width - 1, height - 1};
    if (width == m_width && height == m_height) {
        changed.top = 0, changed.bottom = -1;
        for (int32_t l = 0; l < height; ++l) {
            if (lines[l] == m_rows[l]) continue;
            if (changed.IsEmpty()) changed.top = l;
            changed.bottom = l;
        }
    }
    // Held before the old lines go, as both may be the same line.
    for (int32_t l = 0; l < height; ++l) CMapLayerLine::Hold(lines[l]);
    for (int32_t l = 0; l < m_height; ++l) CMapLayerLine::Release(m_rows[l]);
    // Writable only through Unshare, which copies a line as long as anyone else holds it.
    for (int32_t l = 0; l < height; ++l) m_rows[l] = const_cast<CMapCell*>(lines[l]);
    m_width = width;
    m_height = height;
    if (!changed.IsEmpty()) MarkDirty(changed.left, changed.top, changed.right, changed.bottom);
    return true;
}

// ---- size ------------------------------------------------------------------------------------

bool CMapLayer::Resize(int32_t width, int32_t height, int32_t anchor)
{
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
    if (anchor < 0 || anchor > 8) return false;
    const bool ok = Reshape(width, height, AnchorShift(anchor % 3, m_width, width), AnchorShift(anchor / 3, m_height, height));
    if (!ok) GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
    MarkDirty(0, 0, width - 1, height - 1);
    return ok;
}

bool CMapLayer::Reshape(int32_t width, int32_t height, int32_t shiftX, int32_t shiftY)
{
    // Old lines first..end-1 stay (at line + shiftY); the others are dropped.
    const int32_t first = std::max(0, -shiftY);
    const int32_t end = std::max(first, std::min(m_height, height - shiftY));
    const int32_t kept = end - first;

    // Everything that can fail comes first and leaves the layer as it was: the kept lines made
    // ready for their new columns, room for the line pointers, and the lines added.
    CMapCell** replacements = nullptr;
    if (!PrepareKeptLines(first, end, width, shiftX, &replacements)) return false;
    if (height > m_height) {
        CMapCell** rows = static_cast<CMapCell**>(QmRealloc(m_rows, size_t(height) * sizeof(CMapCell*)));
        if (!rows) return UndoPreparedLines(first, end, replacements);
        m_rows = rows;
    }
    const int32_t added = height - kept;
    CMapCell** fresh = added > 0 ? static_cast<CMapCell**>(QmAlloc(size_t(added) * sizeof(CMapCell*))) : nullptr;
    if (added > 0 && !fresh) return UndoPreparedLines(first, end, replacements);
    for (int32_t k = 0; k < added; ++k) {
        fresh[k] = CMapLayerLine::New(width);
        if (fresh[k]) continue;
        for (int32_t j = 0; j < k; ++j) CMapLayerLine::Release(fresh[j]);
        QmFree(fresh);
        return UndoPreparedLines(first, end, replacements);
    }

    // Nothing below can fail.
    for (int32_t l = 0; l < m_height; ++l)
        if (l < first || l >= end) CMapLayerLine::Release(m_rows[l]);
    for (int32_t l = first; replacements && l < end; ++l) {
        if (CMapCell* replacement = replacements[l - first]) {
            CopyShifted(m_rows[l], m_width, replacement, width, shiftX);
            CMapLayerLine::Release(m_rows[l]);
            m_rows[l] = replacement;
            continue;
        }
        ShiftLine(m_rows[l], m_width, width, shiftX);
        if (width < m_width) m_rows[l] = CMapLayerLine::Resized(m_rows[l], width);
    }
    QmFree(replacements);
    if (kept > 0) std::memmove(m_rows + first + shiftY, m_rows + first, size_t(kept) * sizeof(CMapCell*));
    int32_t next = 0;
    for (int32_t l = 0; l < height; ++l) {
        if (kept > 0 && l >= first + shiftY && l < end + shiftY) continue;
        m_rows[l] = fresh[next++];
        FillEmpty(m_rows[l], width);
    }
    QmFree(fresh);
    m_width = width;
    m_height = height;
    return true;
}

bool CMapLayer::PrepareKeptLines(int32_t first, int32_t end, int32_t width, int32_t shiftX, CMapCell*** replacements)
{
    // Kept lines keep their cells as they are (and stay shared) unless the columns change.
    if (end <= first || (width == m_width && shiftX == 0)) return true;
    CMapCell** made = static_cast<CMapCell**>(QmAlloc(size_t(end - first) * sizeof(CMapCell*)));
    if (!made) return false;
    std::fill_n(made, end - first, nullptr);
    *replacements = made;
    for (int32_t l = first; l < end; ++l) {
        CMapCell*& line = m_rows[l];
        if (CMapLayerLine::IsShared(line)) {
            made[l - first] = CMapLayerLine::New(width);
            if (made[l - first]) continue;
        } else if (width <= m_width) {
            continue;
        } else if (CMapCell* wider = CMapLayerLine::Resized(line, width)) {
            line = wider;
            continue;
        }
        return UndoPreparedLines(first, end, made);
    }
    return true;
}

bool CMapLayer::UndoPreparedLines(int32_t first, int32_t end, CMapCell** replacements)
{
    for (int32_t l = first; replacements && l < end; ++l) {
        CMapLayerLine::Release(replacements[l - first]);
        if (CMapLayerLine::GetWidth(m_rows[l]) != m_width) m_rows[l] = CMapLayerLine::Resized(m_rows[l], m_width);
    }
    QmFree(replacements);
    return false;
}

bool CMapLayer::InsertColumn(int32_t column)
{
    // Every line is the layer's own after a change of width.
    if (!Resize(m_width + 1, m_height, 0)) return false;
    if (column < 0 || column >= m_width - 1) return true; // the new column at the right is the one
    for (int32_t l = 0; l < m_height; ++l) {
        std::memmove(m_rows[l] + column + 1, m_rows[l] + column, size_t(m_width - 1 - column) * sizeof(CMapCell));
        m_rows[l][column] = CMapCell::Empty();
    }
    return true;
}

bool CMapLayer::DeleteColumn(int32_t column)
{
    if (column < 0 || column >= m_width || m_width < 2) return false;
    if (!Unshare(0, m_height)) return false;
    for (int32_t l = 0; l < m_height; ++l)
        std::memmove(m_rows[l] + column, m_rows[l] + column + 1, size_t(m_width - 1 - column) * sizeof(CMapCell));
    return Resize(m_width - 1, m_height, 0);
}

bool CMapLayer::InsertLine(int32_t line)
{
    if (!Resize(m_width, m_height + 1, 0)) return false;
    if (line < 0 || line >= m_height - 1) return true;
    CMapCell* inserted = m_rows[m_height - 1]; // new, and empty
    std::memmove(m_rows + line + 1, m_rows + line, size_t(m_height - 1 - line) * sizeof(CMapCell*));
    m_rows[line] = inserted;
    return true;
}

bool CMapLayer::DeleteLine(int32_t line)
{
    if (line < 0 || line >= m_height || m_height < 2) return false;
    // The line goes to the bottom, where the resize drops it.
    CMapCell* removed = m_rows[line];
    std::memmove(m_rows + line, m_rows + line + 1, size_t(m_height - 1 - line) * sizeof(CMapCell*));
    m_rows[m_height - 1] = removed;
    return Resize(m_width, m_height - 1, 0);
}

// ---- cells -------------------------------------------------------------------------------------

bool CMapLayer::Paste(const CMapLayer* source, int32_t column, int32_t line, int32_t sourceColumn,
                      int32_t sourceLine, int32_t width, int32_t height, bool skipEmpty)
{
    if (!source) return false;
    if (width == -1) width = source->m_width;
    if (height == -1) height = source->m_height;
    int64_t dx = column, dy = line, sx = sourceColumn, sy = sourceLine, w = width, h = height;
    if (dx > m_width || dy > m_height || dx + w <= 0 || dy + h <= 0) return true;
    if (dx < 0) sx -= dx, w += dx, dx = 0;
    if (dy < 0) sy -= dy, h += dy, dy = 0;
    w = std::min<int64_t>(w, m_width - dx);
    h = std::min<int64_t>(h, m_height - dy);
    // The source rectangle is kept inside the source too: what would be read outside it is left out.
    if (sx < 0) dx -= sx, w += sx, sx = 0;
    if (sy < 0) dy -= sy, h += sy, sy = 0;
    w = std::min<int64_t>(w, source->m_width - sx);
    h = std::min<int64_t>(h, source->m_height - sy);

    if (w > 0 && h > 0) {
        // A layer pasted into itself reads from a copy, so overlapping rectangles come out whole.
        CMapCell* copy = nullptr;
        if (source == this) {
            copy = static_cast<CMapCell*>(QmAlloc(size_t(w * h) * sizeof(CMapCell)));
            if (!copy) {
                GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
                return false;
            }
            for (int64_t l = 0; l < h; ++l)
                std::memcpy(copy + l * w, m_rows[sy + l] + sx, size_t(w) * sizeof(CMapCell));
        }
        auto from = [&](int64_t l) -> const CMapCell* { return copy ? copy + l * w : source->m_rows[sy + l] + sx; };
        // Only the lines whose cells change are made the layer's own (all of them before any is
        // written, so that running out of memory changes nothing); the others stay shared.
        for (int64_t l = 0; l < h; ++l) {
            const int32_t line = int32_t(dy + l);
            if (CopyChanges(m_rows[line] + dx, from(l), w, skipEmpty) && !Unshare(line, line + 1)) {
                QmFree(copy);
                return false;
            }
        }
        for (int64_t l = 0; l < h; ++l) {
            if (CMapLayerLine::IsShared(m_rows[dy + l])) continue; // nothing to change there
            CMapCell* to = m_rows[dy + l] + dx;
            if (!skipEmpty) {
                std::memcpy(to, from(l), size_t(w) * sizeof(CMapCell));
                continue;
            }
            const CMapCell* cells = from(l);
            for (int64_t c = 0; c < w; ++c)
                if (!cells[c].IsEmpty()) to[c] = cells[c];
        }
        QmFree(copy);
    }
    MarkDirty(int32_t(dx), int32_t(dy), int32_t(dx + w - 1), int32_t(dy + h - 1));
    return true;
}

bool CMapLayer::FillFromTileSet(const CTileSet* tileSet, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (!tileSet) return false;
    const CStringBuf name = tileSet->GetName();
    const int32_t index = FindTileSetIndex(name.TextOrEmpty());
    if (index < 0 || uint32_t(index) >= CMapCell::kEmptyIndex) return false;
    const int64_t wide = (int64_t(x2) - x1) / 8, high = (int64_t(y2) - y1) / 8;
    if (wide < 1 || high < 1 || wide > kMaxSide || high > kMaxSide) return false; // as Resize refuses it
    const int32_t width = int32_t(wide), height = int32_t(high);
    // A layer of the same size keeps its lines through the resize: they may still be shared.
    if (!Resize(width, height, 0) || !Unshare(0, height)) return false;
    const sdm_cPicture picture = tileSet->getPicture();
    if (!picture.pixels || !picture.palette || picture.bitsPerPixel != 8) return true;
    for (int32_t l = 0; l < height; ++l) {
        for (int32_t c = 0; c < width; ++c) {
            // Far outside any picture (where the sum would not fit) the block is simply empty.
            const int64_t wideX = int64_t(x1) + 8 * c, wideY = int64_t(y1) + 8 * l;
            const int32_t px = int32_t(std::clamp<int64_t>(wideX, INT32_MIN, INT32_MAX - 8));
            const int32_t py = int32_t(std::clamp<int64_t>(wideY, INT32_MIN, INT32_MAX - 8));
            m_rows[l][c] = tileSet->IsBlockEmpty(px, py) ? CMapCell::Empty()
                                                         : CMapCell::Block(uint32_t(index), uint32_t(px), uint32_t(py));
        }
    }
    return true;
}

void CMapLayer::MirrorHorizontally()
{
    if (!Unshare(0, m_height)) return;
    for (int32_t l = 0; l < m_height; ++l) {
        for (int32_t c = 0; c < m_width; ++c) m_rows[l][c].ToggleMirrorX();
        std::reverse(m_rows[l], m_rows[l] + m_width);
    }
    MarkAllDirty();
}

void CMapLayer::MirrorVertically()
{
    if (!Unshare(0, m_height)) return;
    for (int32_t l = 0; l < m_height; ++l)
        for (int32_t c = 0; c < m_width; ++c) m_rows[l][c].ToggleMirrorY();
    if (m_rows) std::reverse(m_rows, m_rows + m_height);
    MarkAllDirty();
}

// ---- rendering ---------------------------------------------------------------------------------

bool CMapLayer::GetChangesSince(uint64_t revision, CCellRect* changed) const
{
    *changed = CCellRect{};
    if (revision > m_revision) return false;
    if (revision + 1 < m_firstLogged || m_revision - revision > kChangeLogSize) return revision == m_revision;
    for (uint64_t r = revision + 1; r <= m_revision; ++r) *changed = changed->United(m_changeLog[r % kChangeLogSize]);
    return true;
}

void CMapLayer::MarkDirty(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    CCellRect marked{left, top, right, bottom};
    m_changeLog[++m_revision % kChangeLogSize] = marked;
    // Marks made since the last rebuild add up, so that no change is left out of it.
    if (!m_cacheValid) marked = m_dirty.United(marked);
    m_cacheValid = 0;
    const CCellRect whole{0, 0, m_width - 1, m_height - 1};
    if (m_cache.HasSize(unsigned(m_width) * 8, unsigned(m_height) * 8)) {
        m_dirty = marked.Intersected(whole);
        return;
    }
    m_dirty = marked;
    if (m_cache.SetGeometry(unsigned(m_width) * 8, unsigned(m_height) * 8, CurrentDisplayDepth())) m_dirty = whole;
}

void CMapLayer::RebuildCache()
{
    if (!m_cache.HasSize(unsigned(m_width) * 8, unsigned(m_height) * 8)) return;
    CWaitCursor wait;
    m_cache.Redraw(m_dirty, *this);
    m_cacheValid = 1;
    m_dirty = CCellRect{};
}

namespace {

// Copies 8x8 blocks of tile sets onto a piece of the cached rendering straight from memory to
// memory, with the pixels the display library's scaled copy gives (the same nearest-pixel rule,
// mirroring and colour key): the library's copy checks and clips every block again, which costs far
// more than the few pixels of a block. A block it cannot copy so (a surface lost or lent out,
// another pixel format, a block not wholly inside both) is left to the library.
class CBlockWriter
{
public:
    CBlockWriter(sdm_cPixelsDx& tile, int32_t side) : m_tile(tile), m_side(side)
    {
        const sdm_cSurface* surface = tile.m_pddSurface.get();
        m_ready = surface && !surface->IsLost() && !surface->IsBusy() && (side == 8 || side == 4 || side == 2) &&
                  (tile.getBitsPerPixel() == 16 || tile.getBitsPerPixel() == 32);
        m_bytesPerPixel = tile.getBitsPerPixel() / 8;
        // Asked once: the tile's accessors are virtual, and a block is a few pixels.
        m_bits = m_ready ? surface->Bits() : nullptr;
        m_pitch = tile.getPitch();
        for (int32_t i = 0; i < side; ++i) {
            m_forward[i] = sdm_SourceIndex(uint32_t(i), 8, uint32_t(side));
            m_reversed[i] = sdm_SourceIndex(uint32_t(i), 8, uint32_t(side), true);
        }
    }

    // Where the block of source whose top-left pixel is (sourceX, sourceY) starts, when this writer
    // can copy it (null: the library must), its rows asked of the memory at once: blocks come from
    // anywhere in a tile picture, and the copy of a few pixels is over long before a row would
    // arrive from main memory, so blocks are located a run ahead of their copies. Reduced, a
    // block of the picture's 8 x 8 grid comes from the tile set's atlas, mirrored already (packed).
    const uint8_t* Locate(const CTileSet& source, const CMapCell& cell, bool& packed)
    {
        if (&source != m_source) Take(source);
        packed = false;
        const int32_t sx = source.BlockLeft(cell), sy = source.BlockTop(cell); // never negative
        if (!m_sourceReady || int64_t(sx) + 8 > m_sourceWidth || int64_t(sy) + 8 > m_sourceHeight) return nullptr;
        const bool mirrorX = cell.MirrorX(), mirrorY = cell.MirrorY();
        if (const CTileBlockAtlas* atlas = Atlas(source, mirrorX, mirrorY)) {
            if (const uint8_t* block = atlas->Block(uint32_t(sx), uint32_t(sy))) {
                packed = true;
                __builtin_prefetch(block);
                return block;
            }
        }
        const uint8_t* from = m_sourceBits + size_t(sy) * m_sourcePitch + size_t(sx) * m_bytesPerPixel;
        const uint32_t* rows = mirrorY ? m_reversed : m_forward;
        for (int32_t j = 0; j < m_side; ++j) __builtin_prefetch(from + size_t(rows[j]) * m_sourcePitch);
        return from;
    }

    // Whether the blocks whose top-left corners lie from (left, top) to (right, bottom) lie wholly
    // inside the tile.
    bool Fits(int64_t left, int64_t top, int64_t right, int64_t bottom) const
    {
        return left >= 0 && top >= 0 && right + m_side <= int64_t(m_tile.getWidth()) &&
               bottom + m_side <= int64_t(m_tile.getHeight());
    }

    // The block Locate found at from onto the tile at (x, y), which Fits.
    void Copy(const uint8_t* from, int32_t x, int32_t y, bool mirrorX, bool mirrorY, bool packed)
    {
        uint8_t* to = m_bits + size_t(y) * m_pitch + size_t(x) * m_bytesPerPixel;
        if (packed) {
            if (m_bytesPerPixel == 2)
                m_side == 4 ? CopyRows<uint16_t, 4>(to, from) : CopyRows<uint16_t, 2>(to, from);
            else
                m_side == 4 ? CopyRows<uint32_t, 4>(to, from) : CopyRows<uint32_t, 2>(to, from);
            return;
        }
        const uint32_t* columns = mirrorX ? m_reversed : m_forward;
        const uint32_t* rows = mirrorY ? m_reversed : m_forward;
        if (m_bytesPerPixel == 2)
            CopyPixels<uint16_t>(to, from, columns, rows);
        else
            CopyPixels<uint32_t>(to, from, columns, rows);
    }

private:
    template <class P>
    void CopyPixels(uint8_t* to, const uint8_t* from, const uint32_t* columns, const uint32_t* rows) const
    {
        // Unrolled for each side: a block is too small for a loop's overhead.
        switch (m_side) {
        case 8: return CopySquare<P, 8>(to, from, columns, rows);
        case 4: return CopySquare<P, 4>(to, from, columns, rows);
        default: return CopySquare<P, 2>(to, from, columns, rows);
        }
    }

    // A packed block's rows, Side pixels each, one after another (a few bytes each: copied inline).
    template <class P, int32_t Side>
    void CopyRows(uint8_t* to, const uint8_t* from) const
    {
        constexpr size_t kRow = size_t(Side) * sizeof(P);
        const size_t pitch = m_pitch;
        for (int32_t j = 0; j < Side; ++j) std::memcpy(to + size_t(j) * pitch, from + size_t(j) * kRow, kRow);
    }

    // The source's atlas for a mirroring, asked of the tile set once for this piece; null at side 8
    // (the picture's rows are as good) or when the tile set has none.
    const CTileBlockAtlas* Atlas(const CTileSet& source, bool mirrorX, bool mirrorY)
    {
        if (m_side == 8) return nullptr;
        const int k = int(mirrorX) + 2 * int(mirrorY);
        if (!m_atlasAsked[k]) {
            m_atlasAsked[k] = true;
            m_atlases[k] = source.BlockAtlas(m_side, mirrorX, mirrorY);
        }
        return m_atlases[k];
    }

    // What a tile set allows, looked at once for all the blocks of it this piece shows.
    void Take(const sdm_cPixelsDx& source)
    {
        m_source = &source;
        for (int k = 0; k < 4; ++k) {
            m_atlasAsked[k] = false;
            m_atlases[k] = nullptr;
        }
        const sdm_cSurface* from = source.m_pddSurface.get();
        m_sourceReady = m_ready && from && !from->IsLost() && !from->IsBusy();
        if (!m_sourceReady) return;
        const sdm_sPixelFormat& a = m_tile.m_pddSurface->Desc().pixelFormat;
        const sdm_sPixelFormat& b = from->Desc().pixelFormat;
        m_sourceReady = a.bitCount == b.bitCount && a.redMask == b.redMask && a.greenMask == b.greenMask &&
                        a.blueMask == b.blueMask;
        m_sourceBits = from->Bits();
        m_sourcePitch = source.getPitch();
        m_sourceWidth = source.getWidth();
        m_sourceHeight = source.getHeight();
        // A key no pixel of this depth can hold keys nothing, as in the library's copy.
        const uint32_t largest = a.bitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        m_keyed = source.isColorKeyOn() && source.getColorKey() <= largest;
        m_key = source.getColorKey();
    }

    // The piece is black where the block goes (RenderBlocks clears it first), so a keyed pixel is
    // written black rather than skipped: no branch on the pixels' values.
    template <class P, int32_t Side>
    void CopySquare(uint8_t* to, const uint8_t* from, const uint32_t* columns, const uint32_t* rows) const
    {
        // With no key, the key is a value no pixel can take once widened.
        const uint64_t key = m_keyed ? uint64_t(P(m_key)) : ~uint64_t(0);
        const size_t pitch = m_pitch;
        for (int32_t j = 0; j < Side; ++j) {
            const P* s = reinterpret_cast<const P*>(from + size_t(rows[j]) * m_sourcePitch);
            P* d = reinterpret_cast<P*>(to + size_t(j) * pitch);
            for (int32_t i = 0; i < Side; ++i) {
                const P value = s[columns[i]];
                d[i] = uint64_t(value) == key ? P(0) : value;
            }
        }
    }

    sdm_cPixelsDx& m_tile;
    int32_t m_side;
    bool m_ready = false;
    uint8_t* m_bits = nullptr;
    size_t m_pitch = 0;
    size_t m_bytesPerPixel = 0; // of the tile, and of every source it copies from
    uint32_t m_forward[8] = {};
    uint32_t m_reversed[8] = {};
    const sdm_cPixelsDx* m_source = nullptr;
    bool m_sourceReady = false;
    const uint8_t* m_sourceBits = nullptr;
    size_t m_sourcePitch = 0;
    int64_t m_sourceWidth = 0, m_sourceHeight = 0;
    bool m_keyed = false;
    uint32_t m_key = 0;
    bool m_atlasAsked[4] = {};
    const CTileBlockAtlas* m_atlases[4] = {};
};

} // namespace

void CMapLayer::RenderBlocks(sdm_cPixelsDx& tile, int32_t originX, int32_t originY, const CCellRect& cells,
                             int32_t reduction)
{
    const int32_t side = 8 / reduction;
    // Clearing first also blanks the cells whose block cannot be copied (tile set missing, or the
    // block outside a reloaded picture): they draw nothing.
    tile.clear(float(cells.left * side - originX), float(cells.top * side - originY),
               float((cells.right - cells.left + 1) * side), float((cells.bottom - cells.top + 1) * side), 0.0f, 0.0f,
               0.0f);
    CBlockWriter writer(tile, side);
    // Most often every block lies inside the tile: then none is checked again.
    const bool inside = writer.Fits(int64_t(cells.left) * side - originX, int64_t(cells.top) * side - originY,
                                    int64_t(cells.right) * side - originX, int64_t(cells.bottom) * side - originY);
    // A run of a line's blocks: first where each comes from, its rows asked for as they are found,
    // then the copies, which find the rows arrived.
    struct Block
    {
        int32_t column;
        const CTileSet* tileSet;
        const uint8_t* from; // null: the library copies it
        CMapCell cell;
        bool packed;
    };
    constexpr int32_t kRun = 64;
    Block run[kRun];
    int32_t lastIndex = -1;
    const CTileSet* lastTileSet = nullptr;
    for (int32_t l = cells.top; l <= cells.bottom; ++l) {
        const CMapCell* line = m_rows[l];
        // Lines are blocks of memory of their own: the next one's cells are asked for meanwhile.
        if (l < cells.bottom) {
            const auto* next = reinterpret_cast<const char*>(m_rows[l + 1] + cells.left);
            const auto* end = reinterpret_cast<const char*>(m_rows[l + 1] + cells.right + 1);
            for (; next < end; next += 64) __builtin_prefetch(next);
        }
        for (int32_t first = cells.left; first <= cells.right; first += kRun) {
            int32_t count = 0;
            for (int32_t c = first; c <= std::min(cells.right, first + kRun - 1); ++c) {
                const CMapCell cell = line[c];
                if (cell.IsEmpty()) continue;
                if (int32_t(cell.TileSetIndex()) != lastIndex) {
                    lastIndex = int32_t(cell.TileSetIndex());
                    lastTileSet = GetTileSet(lastIndex);
                }
                if (!lastTileSet) continue;
                bool packed = false;
                const uint8_t* from = writer.Locate(*lastTileSet, cell, packed);
                run[count++] = Block{c, lastTileSet, from, cell, packed};
            }
            for (int32_t k = 0; k < count; ++k) {
                const Block& block = run[k];
                const CMapCell cell = block.cell;
                const int32_t x = block.column * side - originX, y = l * side - originY;
                if (block.from && (inside || writer.Fits(x, y, x, y))) {
                    writer.Copy(block.from, x, y, cell.MirrorX(), cell.MirrorY(), block.packed);
                    continue;
                }
                // Shrunk, the library's scaled copy keeps the pixels a shrinking copy of the whole
                // rendering would pick.
                tile.copy(block.tileSet, float(x), float(y), float(side), float(side), block.tileSet->BlockX(cell),
                          block.tileSet->BlockY(cell), 8, 8, cell.MirrorX(), cell.MirrorY());
            }
        }
    }
}

namespace {

// How many blocks of step pixels a target of pixels may show from its first one: a partly shown
// block at each end included, and never more than any layer has, however small the step.
int32_t BlocksAcross(unsigned pixels, float step)
{
    const float blocks = float(pixels) / step;
    return blocks < float(CMapLayer::kMaxSide) ? int32_t(blocks) + 1 : CMapLayer::kMaxSide + 1;
}

// Moves a run of cells that starts at *position, step pixels each, past the cells that lie wholly
// before a band's edge at 0 (only when the band starts inside the picture, at bandStart).
void SkipCellsBefore(uint32_t bandStart, float step, float* position, int32_t* firstCell)
{
    if (bandStart == 0 || *position >= 0.0f) return;
    const int32_t skipped = sdm_Truncate(-*position / step);
    *firstCell += skipped;
    *position += float(skipped) * step;
}

} // namespace

void CMapLayer::Draw(sdm_cPixels* target, int32_t x, int32_t y, int32_t scrollX, int32_t scrollY, float zoom,
                     const CPictureBand& band)
{
    if (!target || !(zoom > 0.0f) || !std::isfinite(zoom)) return;
    if (!m_cacheValid) RebuildCache();
    const float step = 8.0f * zoom;
    const int32_t firstColumn = sdm_Truncate(-float(scrollX) / step);
    int32_t firstLine = sdm_Truncate(-float(scrollY) / step);
    if (m_cacheValid) {
        // The rendering from the first visible block to its right and bottom edges, scaled by zoom.
        const float srcX = 8.0f * float(firstColumn), srcY = 8.0f * float(firstLine);
        const float srcW = float(m_cache.GetWidth()) - srcX, srcH = float(m_cache.GetHeight()) - srcY;
        if (m_cache.Copy(target, float(x), float(y), srcW * zoom, srcH * zoom, srcX, srcY, srcW, srcH, *this, band))
            return;
    }
    // Cell by cell, a band that starts inside the picture starts with the first cells that reach it.
    float left = float(int64_t(x) - int64_t(band.left)), top = float(int64_t(y) - int64_t(band.top));
    int32_t column = firstColumn;
    SkipCellsBefore(band.left, step, &left, &column);
    SkipCellsBefore(band.top, step, &top, &firstLine);
    DrawCellByCell(target, left, top, column, firstLine, step);
}

void CMapLayer::DrawCellByCell(sdm_cPixels* target, float x, float y, int32_t firstColumn, int32_t firstLine,
                               float step)
{
    const int64_t columns = BlocksAcross(target->getWidth(), step);
    const int64_t lines = BlocksAcross(target->getHeight(), step);
    const int64_t endColumn = std::min<int64_t>(int64_t(firstColumn) + columns, m_width);
    const int64_t endLine = std::min<int64_t>(int64_t(firstLine) + lines, m_height);
    for (int64_t l = std::max(0, firstLine); l < endLine; ++l) {
        for (int64_t c = std::max(0, firstColumn); c < endColumn; ++c) {
            const CMapCell cell = m_rows[l][c];
            if (cell.IsEmpty()) continue;
            const CTileSet* tileSet = GetTileSet(int32_t(cell.TileSetIndex()));
            if (!tileSet) continue;
            target->copy(tileSet, x + float(c - firstColumn) * step, y + float(l - firstLine) * step, step,
                         step, tileSet->BlockX(cell), tileSet->BlockY(cell), 8, 8, cell.MirrorX(), cell.MirrorY());
        }
    }
}
