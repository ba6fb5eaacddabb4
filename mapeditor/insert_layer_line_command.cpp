/*
 * The line counterpart of the column insertion: kLine makes the same two base class steps insert
 * and delete a line.
 */
#include "mapeditor/insert_layer_line_command.h"

CInsertLayerLineCommand::CInsertLayerLineCommand(CMapPage* page, std::string layerName, int32_t index, int32_t undoable)
    : CLayerLineColumnCommand(page, "MapEditor : Insert new line in layer", std::move(layerName), kLine, index, undoable)
{
}

int32_t CInsertLayerLineCommand::Execute()
{
    return InsertEmpty();
}

int32_t CInsertLayerLineCommand::Undo()
{
    return DeleteInserted();
}
