#include "mapeditor/insert_layer_column_command.h"

#include "mapeditor/map_layer.h"

CInsertLayerColumnCommand::CInsertLayerColumnCommand(CMapPage* page, std::string layerName, int32_t index, int32_t undoable)
    : CLayerLineColumnCommand(page, "MapEditor : Insert new column in layer", std::move(layerName), kColumn, index,
                              undoable)
{
}

int32_t CInsertLayerColumnCommand::Execute()
{
    CMapLayer* layer = FindLayer(m_layerName);
    if (!layer || !InsertAt(*layer)) return 0;
    return Finish();
}

int32_t CInsertLayerColumnCommand::Undo()
{
    CMapLayer* layer = FindLayer(m_layerName);
    if (!layer || !DeleteAt(*layer, m_insertedAt)) return 0;
    return Finish();
}
