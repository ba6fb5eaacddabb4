#include "mapeditor/delete_layer_column_command.h"

#include "mapeditor/map_layer.h"

CDeleteLayerColumnCommand::CDeleteLayerColumnCommand(CMapPage* page, std::string layerName, int32_t column,
                                                     int32_t undoable)
    : CLayerLineColumnCommand(page, "MapEditor : Delete Column in layer", std::move(layerName), kColumn, column,
                              undoable)
{
}

int32_t CDeleteLayerColumnCommand::Execute()
{
    CMapLayer* layer = FindLayer(m_layerName);
    // A column outside the layer is refused by the deletion itself, with its message.
    if (!layer || !SaveCells(*layer) || !DeleteAt(*layer, m_index)) return 0;
    return Finish();
}

int32_t CDeleteLayerColumnCommand::Undo()
{
    return InsertSaved();
}
