#pragma once
#include <cstdint>

class CTileSet;
class CMapLayer;
class CTileMap;

// What the Maps page has selected, shared by its panes and the map commands.

// Tile set shown in the current tiles view; null = none.
extern CTileSet* g_currentTileSet;
// Layer being edited; null = none.
extern CMapLayer* g_activeLayer;
// Map shown in the current map tree; null = none.
extern CTileMap* g_currentMap;

// What was selected last.
enum MapElementKind : int32_t {
    kMapElementNone = 0,
    kMapElementMap = 1,
    kMapElementLayer = 2,
};
extern int32_t g_currentElementKind;

// Step of the grid, of selections and of brush positions in pixels: 8, 16, 32 or 64.
extern int32_t g_tileSize;

// Point of the brush that follows the mouse.
enum BrushGrip : int32_t {
    kBrushGripTopLeft = 0,
    kBrushGripCenter = 1,
    kBrushGripBottomRight = 2,
};
extern int32_t g_brushGrip;
