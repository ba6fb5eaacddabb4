/*
 * Carries a selection across a command as a registry index instead of a pointer: Capture finds the
 * index by the selected element's name, and Restore passes it to the page's own setters.
 */
#include "mapeditor/map_selection_state.h"

#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_page.h"
#include "mapeditor/map_selection.h"
#include "mapeditor/tile_map_registry.h"

CMapSelectionState CMapSelectionState::Capture()
{
    CMapSelectionState state;
    state.kind = g_currentElementKind;
    if (state.kind == kMapElementMap && g_currentMap) state.mapIndex = FindTileMapIndex(g_currentMap->GetName());
    if (state.kind == kMapElementLayer && g_activeLayer) state.layerIndex = FindMapLayerIndex(g_activeLayer->GetName());
    return state;
}

void CMapSelectionState::Restore(CMapPage* page) const
{
    if (!page) return;
    // An index still at -1 selects nothing; the page is repainted all the same.
    if (kind == kMapElementMap && mapIndex != -1) {
        page->SelectMap(mapIndex);
    } else if (kind == kMapElementLayer && layerIndex != -1) {
        page->SelectLayer(layerIndex);
    }
    page->Invalidate(false);
}
