#pragma once
#include "mapeditor/map_edit_command.h"

class CLayerSnapshotHistory;

// One brush stroke on a layer, recorded after the layer was painted. The painter calls
// BeginLayerStroke before the stroke changes the first cell; the constructor snapshots the painted
// layer into the layer's snapshot history; undo and redo restore the neighbouring whole snapshot
// (size included). Undoing the first stroke brings back the layer's starting point: its cells from
// before that stroke (a loaded layer's cells), or empty cells for a layer that started empty.
class CApplyBrushCommand : public CMapEditCommand
{
public:
    CApplyBrushCommand(CMapPage* page, std::string layerName, int32_t undoable);

    // Redoes the stroke; right after construction there is nothing to redo and the result is 1.
    // 0 when the layer or its history is gone, or when the constructor could not keep the
    // snapshot (memory ran out): such a stroke is not recorded, as its undo would restore the
    // wrong state.
    int32_t Execute() override;
    int32_t Undo() override;
    // Forgets every layer's snapshots.
    void ReleaseUndoData() override;
    // Frees what only this stroke could restore (ForgetLayerStroke).
    void Dropped(bool done) override;

private:
    // Makes the layer show snapshot index of its history (-1: its starting point).
    int32_t RestoreSnapshot(CLayerSnapshotHistory& history, int32_t index);

    std::string m_layerName;
    // The number of the snapshot the constructor kept; 0 when it kept none.
    uint64_t m_snapshotId = 0;
};
