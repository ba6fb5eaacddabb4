/*
 * Defines the Maps page's shared selection: nothing selected, 8-pixel grid, brush held centrally.
 */
#include "mapeditor/map_selection.h"

CTileSet* g_currentTileSet = nullptr;
CMapLayer* g_activeLayer = nullptr;
CTileMap* g_currentMap = nullptr;
int32_t g_currentElementKind = kMapElementNone;
int32_t g_tileSize = 8;
int32_t g_brushGrip = kBrushGripCenter;
