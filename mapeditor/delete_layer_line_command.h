#pragma once
#include "mapeditor/layer_line_column_command.h"

// Deletes a line of a layer, keeping its cells; undo inserts the line again with them.
class CDeleteLayerLineCommand : public CLayerLineColumnCommand
{
public:
    CDeleteLayerLineCommand(CMapPage* page, std::string layerName, int32_t line, int32_t undoable);

    int32_t Execute() override;
    int32_t Undo() override;
};
