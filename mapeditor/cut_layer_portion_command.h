#pragma once
#include "mapeditor/layer_portion_command.h"

// Moves a rectangle of a layer's cells into the current brush (slot 0 when there is none) and
// empties it in the layer. Undo puts the cells back and leaves no current brush.
class CCutLayerPortionCommand : public CLayerPortionCommand
{
public:
    // The rectangle in cells, right and bottom exclusive.
    CCutLayerPortionCommand(CMapPage* page, std::string layerName, int32_t left, int32_t top, int32_t right,
                            int32_t bottom, int32_t undoable);

    int32_t Execute() override;
    int32_t Undo() override;
};
