#pragma once
#include "mapeditor/map_cell.h"

#include <cstdint>

class CMapLayer;

// A whole copy of a layer's cells at one moment: its width, its height and one array per line. A
// line that could not be copied (memory ran out) is missing (null).
class CLayerSnapshot
{
public:
    CLayerSnapshot() = default;
    ~CLayerSnapshot();
    CLayerSnapshot(const CLayerSnapshot&) = delete;
    CLayerSnapshot& operator=(const CLayerSnapshot&) = delete;

    // Copies every line of layer; a line that cannot be allocated shows "ERROR : Not enough memory"
    // and stays missing. False when memory ran out anywhere.
    bool Take(const CMapLayer& layer);

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    // The width cells of line, or null when the line is missing or out of range.
    const CMapCell* GetLine(int32_t line) const;

private:
    void Free();

    int32_t m_width = 0;
    int32_t m_height = 0;
    CMapCell** m_lines = nullptr;
};
