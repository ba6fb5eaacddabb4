#pragma once
#include "mapeditor/layer_line_column_command.h"

// Deletes a column of a layer, keeping its cells; undo inserts the column again with them.
class CDeleteLayerColumnCommand : public CLayerLineColumnCommand
{
public:
    CDeleteLayerColumnCommand(CMapPage* page, std::string layerName, int32_t column, int32_t undoable);

    int32_t Execute() override;
    int32_t Undo() override;
};
