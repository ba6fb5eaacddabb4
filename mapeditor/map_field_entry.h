#pragma once
#include "foundation/name_string.h"

#include <cstdint>

// One reference to a layer inside a map field: the layer's name, its offset in pixels inside the
// map and whether it is drawn. The name may name no layer; such an entry stays and is skipped.
class CMapFieldEntry
{
public:
    static constexpr const char* kNoLayerName = "!!!--- NO LAYER ---!!!";

    CMapFieldEntry();

    uint8_t visible = 1;
    int32_t x = 0;
    int32_t y = 0;
    CNameString layerName;

    const char* GetLayerName() const { return layerName.Text() ? layerName.Text() : ""; }
    // Shows or hides the entry; the workspace stores it, so a change marks the workspace modified.
    void SetVisible(bool shown);
};
