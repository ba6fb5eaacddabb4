#pragma once
#include "mapeditor/map_cell.h"

#include <cstdint>

// The cells of one line of a layer, in a block that a layer and the undo snapshots of that layer
// hold together instead of each keeping a copy. A block counts its holders; while it has more than
// one, nobody writes to it: a holder that wants to change the line first takes a copy of its own
// (copy on write). A snapshot of a layer is therefore a table of held lines, and a stroke costs
// the lines it changed.
//
// Lines are handed around as pointers to their cells, so that a layer can give plugins and the
// workspace file plain arrays of cells; the count and the width sit just before the first cell.
class CMapLayerLine
{
public:
    // A new line of width cells (width >= 1), not yet filled, with one holder. Null when memory
    // runs out (no message: the caller says it).
    static CMapCell* New(int32_t width);
    // A new line with one holder holding a copy of the width cells of line. Null when memory runs out.
    static CMapCell* CopyOf(const CMapCell* line);
    // One more holder of line (null is left alone); returns line.
    static const CMapCell* Hold(const CMapCell* line);
    // One holder fewer; the last one frees the line. Null is left alone.
    static void Release(const CMapCell* line);
    // The line at width cells for its only holder, which may write to all of them: cells beyond the
    // old width are not filled. The line may move; null when memory runs out growing it (line then
    // unchanged). Narrowing always succeeds.
    static CMapCell* Resized(CMapCell* line, int32_t width);

    static bool IsShared(const CMapCell* line);
    static int32_t GetWidth(const CMapCell* line);

    // Lines in memory now, and the bytes of their cells, over every layer, brush and snapshot.
    static uint64_t GetLiveCount();
    static uint64_t GetLiveCellBytes();
};
