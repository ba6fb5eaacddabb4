#pragma once
#include "mapeditor/layer_portion_command.h"

// Empties a rectangle of a layer's cells; undo puts them back.
class CClearLayerPortionCommand : public CLayerPortionCommand
{
public:
    // The rectangle in cells, right and bottom exclusive.
    CClearLayerPortionCommand(CMapPage* page, std::string layerName, int32_t left, int32_t top, int32_t right,
                              int32_t bottom, int32_t undoable);

    int32_t Execute() override;
    int32_t Undo() override;
};
