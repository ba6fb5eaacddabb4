#pragma once
#include "mapeditor/map_cell.h"

#include <cstdint>

class CMapLayer;

// A layer's cells at one moment: its width, its height and its lines. The lines are held together
// with the layer (and with the layer's other snapshots) rather than copied, so a snapshot costs a
// table of line references plus the lines the layer changed since it last shared them; the layer
// copies a shared line before it writes to it, so a snapshot never changes once taken.
class CLayerSnapshot
{
public:
    CLayerSnapshot() = default;
    ~CLayerSnapshot();
    CLayerSnapshot(const CLayerSnapshot&) = delete;
    CLayerSnapshot& operator=(const CLayerSnapshot&) = delete;

    // The layer as it is now. False with "ERROR : Not enough memory" when the table of lines cannot
    // be allocated; the snapshot is then empty (0 x 0).
    bool Take(const CMapLayer& layer);
    // width x height empty cells (all lines hold one empty line). False for a size outside
    // 1..CMapLayer::kMaxSide, and with the memory message when memory runs out; empty then.
    bool TakeEmpty(int32_t width, int32_t height);
    // Makes layer show these cells, size included (CMapLayer::ShareLines). False when the snapshot
    // is empty or memory runs out.
    bool RestoreInto(CMapLayer& layer) const;
    // Whether layer shows exactly these cells: its size and the very lines held here (a line held
    // here never changes, so the same lines are the same cells).
    bool Shows(const CMapLayer& layer) const;

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    // The width cells of line, or null when the line is out of range.
    const CMapCell* GetLine(int32_t line) const;

private:
    bool AllocateTable(int32_t height);
    void Free();

    int32_t m_width = 0;
    int32_t m_height = 0;
    const CMapCell** m_lines = nullptr;
};
