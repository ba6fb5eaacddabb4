/*
 * Keeps the brushes in static storage and switches between them by pointer; choosing another
 * leaves the previous one's cells alone.
 */
#include "mapeditor/map_brush.h"

CMapBrush g_brushes[kBrushCount];
CMapBrush* g_currentBrush = nullptr;

CMapBrush::CMapBrush() : CMapLayer("Brush") {}

void SelectBrush(int32_t slot)
{
    if (slot >= 0 && slot < kBrushCount) {
        g_currentBrush = &g_brushes[slot];
    } else if (slot == -1) {
        if (g_currentBrush) g_currentBrush->Clear();
        g_currentBrush = nullptr;
    }
}
