/*
 * The layer is already painted when this command is built, so the constructor does the recording
 * and Execute only checks that it worked and repaints. Undo and Redo look the stroke up by its
 * number on each call and pass one of its two snapshots to Restore, which changes the layer and
 * then tells the page.
 */
#include "mapeditor/apply_brush_command.h"

#include "mapeditor/map_layer.h"

CApplyBrushCommand::CApplyBrushCommand(CMapPage* page, std::string layerName, int32_t undoable)
    : CMapEditCommand(page, "MapEditor : Apply brush onto current map layer", undoable),
      m_layerName(std::move(layerName))
{
    if (const CMapLayer* layer = FindLayer(m_layerName)) m_strokeId = RecordLayerStroke(*layer);
}

CApplyBrushCommand::~CApplyBrushCommand()
{
    ForgetLayerStroke(m_strokeId);
}

int32_t CApplyBrushCommand::Execute()
{
    if (!FindLayer(m_layerName) || !Stroke()) return 0;
    InvalidatePage(true);
    return 1;
}

int32_t CApplyBrushCommand::Undo()
{
    const CLayerSnapshotHistory::Stroke* stroke = Stroke();
    const CMapLayer* layer = FindLayer(m_layerName);
    if (!stroke || !layer) return 0;
    // Without a start the layer started empty; it keeps its size.
    return Restore(stroke->before ? stroke->before : EmptyLayerSnapshot(*layer));
}

int32_t CApplyBrushCommand::Redo()
{
    const CLayerSnapshotHistory::Stroke* stroke = Stroke();
    return stroke ? Restore(stroke->after) : 0;
}

void CApplyBrushCommand::ReleaseUndoData()
{
    // The histories are global, so this drops the undo data of the other brush strokes too.
    g_layerSnapshotHistories.RemoveAll();
}


int32_t CApplyBrushCommand::Restore(const CLayerSnapshotHistory::Snapshot& snapshot)
{
    CMapLayer* layer = FindLayer(m_layerName);
    // The snapshot holds its lines; the layer shares them until it paints them.
    if (!layer || !snapshot || !snapshot->RestoreInto(*layer)) return 0;
    // Reached only after a successful restore, so a failed one notes no change.
    NoteLayerChange(*layer, snapshot);
    NotifySizeChange(m_layerName);
    RestoreSelection();
    InvalidatePage(true);
    return 1;
}
