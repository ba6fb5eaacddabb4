#pragma once
#include "mapeditor/layer_snapshot_history.h"
#include "mapeditor/map_edit_command.h"

// One brush stroke on a layer, recorded after the layer was painted. The painter calls
// BeginLayerStroke before the stroke changes the first cell; the constructor records the stroke in
// the layer's snapshot history, from the layer as it was then to the layer as painted. Undo
// restores the first, redo the second (size included), so the stroke gives back exactly what it
// found, whatever other commands ran before it.
class CApplyBrushCommand : public CMapEditCommand
{
public:
    CApplyBrushCommand(CMapPage* page, std::string layerName, int32_t undoable);
    // Frees what only this stroke could restore (ForgetLayerStroke), whether the edit history
    // dropped the command or it was never recorded.
    ~CApplyBrushCommand() override;

    // The stroke is painted already: 1 when it was recorded. 0 when the layer is gone, or when
    // the constructor could not keep the snapshots (memory ran out): such a stroke is not
    // recorded, as its undo would restore the wrong state.
    int32_t Execute() override;
    int32_t Undo() override;
    int32_t Redo() override;
    // Forgets every layer's snapshots.
    void ReleaseUndoData() override;

private:
    // Makes the layer show snapshot; 0 when the layer or the snapshot is gone or memory runs out.
    int32_t Restore(const CLayerSnapshotHistory::Snapshot& snapshot);
    // This stroke in the histories, or null.
    const CLayerSnapshotHistory::Stroke* Stroke() const { return m_strokeId ? FindLayerStroke(m_strokeId) : nullptr; }

    std::string m_layerName;
    // The number the stroke was recorded under; 0 when it was not.
    uint64_t m_strokeId = 0;
};
