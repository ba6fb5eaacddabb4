#pragma once
#include "mapeditor/map_layer.h"

#include <cstdint>

// A layer used as a stamp: cells captured from a tile set or a layer and pasted where the user
// paints. It differs from a layer only in its name after construction, "Brush".
class CMapBrush : public CMapLayer
{
public:
    CMapBrush();
};

constexpr int32_t kBrushCount = 6;

// The brushes, alive for the whole program; the map editor only ever uses slot 0.
extern CMapBrush g_brushes[kBrushCount];
// The brush that painting uses, or null.
extern CMapBrush* g_currentBrush;

// Slot 0..5 becomes the current brush; -1 empties the current brush (if any) and leaves none
// current; any other value does nothing.
void SelectBrush(int32_t slot);
