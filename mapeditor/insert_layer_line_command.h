#pragma once
#include "mapeditor/layer_line_column_command.h"

// Inserts an empty line into a layer before the given index (at the end when the index is past
// the last one); undo deletes it again.
class CInsertLayerLineCommand : public CLayerLineColumnCommand
{
public:
    CInsertLayerLineCommand(CMapPage* page, std::string layerName, int32_t index, int32_t undoable);

    int32_t Execute() override;
    int32_t Undo() override;
};
