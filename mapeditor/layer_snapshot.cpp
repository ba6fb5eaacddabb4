/*
 * Holds a layer's lines by reference in a table, one entry per line, and hands them back to a
 * layer on restore. Both ways of filling a snapshot first free the old content, and the size is
 * set only once the table exists, so a failure leaves it empty.
 */
#include "mapeditor/layer_snapshot.h"

#include "foundation/heap.h"
#include "foundation/message_service.h"
#include "foundation/string_table.h"
#include "mapeditor/map_layer.h"
#include "mapeditor/map_layer_line.h"

#include <algorithm>

CLayerSnapshot::~CLayerSnapshot()
{
    Free();
}

void CLayerSnapshot::Free()
{
    // Needs m_height to match the table still, so the references are dropped before the size is
    // reset.
    for (int32_t line = 0; m_lines && line < m_height; ++line) CMapLayerLine::Release(m_lines[line]);
    QmFree(m_lines);
    m_lines = nullptr;
    m_width = 0;
    m_height = 0;
}

bool CLayerSnapshot::AllocateTable(int32_t height)
{
    Free();
    // No lines need no table: a null table with height 0 is a valid snapshot, not a failure.
    if (height < 1) return true;
    m_lines = static_cast<const CMapCell**>(QmAlloc(size_t(height) * sizeof(CMapCell*)));
    if (!m_lines) GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
    return m_lines != nullptr;
}

bool CLayerSnapshot::Take(const CMapLayer& layer)
{
    if (!AllocateTable(layer.GetHeight())) return false;
    m_width = layer.GetWidth();
    m_height = layer.GetHeight();
    for (int32_t line = 0; line < m_height; ++line) m_lines[line] = CMapLayerLine::Hold(layer.GetLine(line));
    return true;
}

bool CLayerSnapshot::TakeEmpty(int32_t width, int32_t height)
{
    Free();
    if (width < 1 || height < 1 || width > CMapLayer::kMaxSide || height > CMapLayer::kMaxSide) return false;
    CMapCell* empty = CMapLayerLine::New(width);
    if (!empty) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return false;
    }
    std::fill_n(empty, width, CMapCell::Empty());
    const bool allocated = AllocateTable(height);
    if (allocated) {
        m_width = width;
        m_height = height;
        // Each entry takes its own reference to the one line. The reference from New is dropped
        // below, whether or not the table was allocated.
        for (int32_t line = 0; line < height; ++line) m_lines[line] = CMapLayerLine::Hold(empty);
    }
    CMapLayerLine::Release(empty);
    return allocated;
}

bool CLayerSnapshot::RestoreInto(CMapLayer& layer) const
{
    return layer.ShareLines(m_width, m_height, m_lines);
}

bool CLayerSnapshot::Shows(const CMapLayer& layer) const
{
    if (layer.GetWidth() != m_width || layer.GetHeight() != m_height) return false;
    // Compares line pointers, not cells, so equal cells held in different lines count as a
    // difference.
    return m_height == 0 || std::equal(m_lines, m_lines + m_height, layer.GetLines());
}

const CMapCell* CLayerSnapshot::GetLine(int32_t line) const
{
    return line >= 0 && line < m_height ? m_lines[line] : nullptr;
}
