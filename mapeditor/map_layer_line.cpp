/*
 * Keeps each line of cells in one heap block behind a small header and hands out only the pointer
 * to the first cell; helpers step back from that pointer to reach the holder count and width. New
 * and CopyOf start a line with one holder, Hold and Release move the count, and two global totals
 * follow each allocation, resize and free.
 */
#include "mapeditor/map_layer_line.h"

#include "foundation/heap.h"

#include <cstring>

namespace {

struct LineHeader
{
    uint32_t holders;
    int32_t width;
};
static_assert(sizeof(LineHeader) % alignof(CMapCell) == 0, "the cells follow the header directly");

uint64_t g_liveLines = 0;
uint64_t g_liveCellBytes = 0;

LineHeader* HeaderOf(const CMapCell* line)
{
    // Valid only for a pointer to the first cell of a line; from any other address unrelated bytes
    // would be read as the header.
    return reinterpret_cast<LineHeader*>(reinterpret_cast<uintptr_t>(line) - sizeof(LineHeader));
}

CMapCell* CellsOf(LineHeader* header)
{
    return reinterpret_cast<CMapCell*>(header + 1);
}

size_t BlockBytes(int32_t width)
{
    return sizeof(LineHeader) + size_t(width) * sizeof(CMapCell);
}

} // namespace

CMapCell* CMapLayerLine::New(int32_t width)
{
    if (width < 1) return nullptr;
    auto* header = static_cast<LineHeader*>(QmAlloc(BlockBytes(width)));
    if (!header) return nullptr;
    header->holders = 1;
    header->width = width;
    ++g_liveLines;
    g_liveCellBytes += size_t(width) * sizeof(CMapCell);
    return CellsOf(header);
}

CMapCell* CMapLayerLine::CopyOf(const CMapCell* line)
{
    const int32_t width = GetWidth(line);
    CMapCell* copy = New(width);
    if (copy) std::memcpy(copy, line, size_t(width) * sizeof(CMapCell));
    return copy;
}

const CMapCell* CMapLayerLine::Hold(const CMapCell* line)
{
    if (line) ++HeaderOf(line)->holders;
    return line;
}

void CMapLayerLine::Release(const CMapCell* line)
{
    if (!line) return;
    LineHeader* header = HeaderOf(line);
    // While a holder remains, the block and both totals stay as they are: with two holders the
    // first Release leaves 1 and returns, the second reaches 0 and frees.
    if (--header->holders > 0) return;
    --g_liveLines;
    g_liveCellBytes -= size_t(header->width) * sizeof(CMapCell);
    QmFree(header);
}

CMapCell* CMapLayerLine::Resized(CMapCell* line, int32_t width)
{
    LineHeader* header = HeaderOf(line);
    const int32_t oldWidth = header->width;
    if (width == oldWidth) return line;
    // The header moves along with the cells, so the holder count survives. A second holder would
    // keep a pointer to the old place, hence the rule that the caller is the only one.
    auto* resized = static_cast<LineHeader*>(QmRealloc(header, BlockBytes(width)));
    if (!resized) {
        if (width > oldWidth) return nullptr;
        resized = header; // a narrower line fits in the block it has
    }
    resized->width = width;
    g_liveCellBytes -= size_t(oldWidth) * sizeof(CMapCell);
    g_liveCellBytes += size_t(width) * sizeof(CMapCell);
    return CellsOf(resized);
}

bool CMapLayerLine::IsShared(const CMapCell* line)
{
    return HeaderOf(line)->holders > 1;
}

int32_t CMapLayerLine::GetWidth(const CMapCell* line)
{
    return HeaderOf(line)->width;
}

uint64_t CMapLayerLine::GetLiveCount()
{
    return g_liveLines;
}

uint64_t CMapLayerLine::GetLiveCellBytes()
{
    return g_liveCellBytes;
}
