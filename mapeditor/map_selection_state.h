#pragma once
#include <cstdint>

class CMapPage;

// What the Maps page had selected when a map command was created: the kind of element selected
// last (0 none, 1 map, 2 layer) and the index of that map or layer. A command restores it after it
// changed something, so the user finds the same element selected.
class CMapSelectionState
{
public:
    // Reads the selection globals, looking the current map or active layer up by its name.
    static CMapSelectionState Capture();

    // Selects the map or layer again through page (kind 1 or 2 with an index) and has the page
    // repainted in every case.
    void Restore(CMapPage* page) const;

    int32_t kind = 0;
    int32_t mapIndex = -1;
    int32_t layerIndex = -1;
};
