#include "mapeditor/layer_snapshot.h"

#include "foundation/heap.h"
#include "foundation/message_service.h"
#include "foundation/string_table.h"
#include "mapeditor/map_layer.h"

#include <cstring>

CLayerSnapshot::~CLayerSnapshot()
{
    Free();
}

void CLayerSnapshot::Free()
{
    for (int32_t line = 0; m_lines && line < m_height; ++line) QmFree(m_lines[line]);
    QmFree(m_lines);
    m_lines = nullptr;
    m_width = 0;
    m_height = 0;
}

bool CLayerSnapshot::Take(const CMapLayer& layer)
{
    Free();
    const int32_t height = layer.GetHeight();
    if (height > 0) {
        m_lines = static_cast<CMapCell**>(QmAlloc(size_t(height) * sizeof(CMapCell*)));
        if (!m_lines) {
            GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
            return false;
        }
    }
    m_width = layer.GetWidth();
    m_height = height;
    bool complete = true;
    const size_t lineBytes = size_t(m_width) * sizeof(CMapCell);
    for (int32_t line = 0; line < m_height; ++line) {
        m_lines[line] = static_cast<CMapCell*>(QmAlloc(lineBytes ? lineBytes : 1));
        if (!m_lines[line]) {
            GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
            complete = false;
            continue;
        }
        std::memcpy(m_lines[line], layer.GetLine(line), lineBytes);
    }
    return complete;
}

const CMapCell* CLayerSnapshot::GetLine(int32_t line) const
{
    return line >= 0 && line < m_height ? m_lines[line] : nullptr;
}
