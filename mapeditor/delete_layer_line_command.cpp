/*
 * Saves the cells of one line, then deletes it; Undo inserts the line again from the saved cells.
 */
#include "mapeditor/delete_layer_line_command.h"

#include "mapeditor/map_layer.h"

CDeleteLayerLineCommand::CDeleteLayerLineCommand(CMapPage* page, std::string layerName, int32_t line, int32_t undoable)
    : CLayerLineColumnCommand(page, "MapEditor : Delete line in layer", std::move(layerName), kLine, line, undoable)
{
}

int32_t CDeleteLayerLineCommand::Execute()
{
    CMapLayer* layer = FindLayer(m_layerName);
    if (!layer || m_index < 0 || m_index >= layer->GetHeight()) return 0;
    if (!SaveCells(*layer) || !DeleteAt(*layer, m_index)) return 0;
    return Finish();
}

int32_t CDeleteLayerLineCommand::Undo()
{
    return InsertSaved();
}
