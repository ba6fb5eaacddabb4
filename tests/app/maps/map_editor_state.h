#pragma once
#include "app/maps/layer_or_map_dialog.h"
#include "mapeditor/layer_snapshot_history.h"
#include "mapeditor/map_brush.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_selection.h"
#include "mapeditor/tile_map_registry.h"
#include "mapeditor/tile_set_registry.h"

// The map editor's process-wide state as a fresh start has it, so that no test sees what an earlier
// one left: no tile sets, layers, maps, brush or snapshots; nothing selected; 8x8 tiles; the
// layer-or-map dialog on its first choice.
inline void EmptyMapEditorState()
{
    RemoveAllTileSets();
    RemoveAllMapLayers();
    RemoveAllTileMaps();
    SelectBrush(-1);
    g_layerSnapshotHistories.RemoveAll();
    g_currentElementKind = kMapElementNone;
    g_tileSize = 8;
    CLayerOrMapDialog::SetChoice(0);
}
