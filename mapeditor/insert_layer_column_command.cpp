/*
 * Execute and Undo are a matching pair from the shared line and column base, which kColumn sets to
 * work on columns at the given index.
 */
#include "mapeditor/insert_layer_column_command.h"

CInsertLayerColumnCommand::CInsertLayerColumnCommand(CMapPage* page, std::string layerName, int32_t index, int32_t undoable)
    : CLayerLineColumnCommand(page, "MapEditor : Insert new column in layer", std::move(layerName), kColumn, index,
                              undoable)
{
}

int32_t CInsertLayerColumnCommand::Execute()
{
    return InsertEmpty();
}

int32_t CInsertLayerColumnCommand::Undo()
{
    return DeleteInserted();
}
