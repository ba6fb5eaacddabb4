#include "mapeditor/insert_layer_line_command.h"

#include "mapeditor/map_layer.h"

CInsertLayerLineCommand::CInsertLayerLineCommand(CMapPage* page, std::string layerName, int32_t index, int32_t undoable)
    : CLayerLineColumnCommand(page, "MapEditor : Insert new line in layer", std::move(layerName), kLine, index, undoable)
{
}

int32_t CInsertLayerLineCommand::Execute()
{
    CMapLayer* layer = FindLayer(m_layerName);
    if (!layer || !InsertAt(*layer)) return 0;
    return Finish();
}

int32_t CInsertLayerLineCommand::Undo()
{
    CMapLayer* layer = FindLayer(m_layerName);
    if (!layer || !DeleteAt(*layer, m_insertedAt)) return 0;
    return Finish();
}
