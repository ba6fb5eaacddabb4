#include "mapeditor/apply_brush_command.h"

#include "foundation/message_service.h"
#include "foundation/string_table.h"
#include "mapeditor/layer_snapshot_history.h"
#include "mapeditor/map_layer.h"

#include <memory>
#include <new>

CApplyBrushCommand::CApplyBrushCommand(CMapPage* page, std::string layerName, int32_t undoable)
    : CMapEditCommand(page, "MapEditor : Apply brush onto current map layer", undoable),
      m_layerName(std::move(layerName))
{
    const CMapLayer* layer = FindLayer(m_layerName);
    if (!layer) return;
    CLayerSnapshotHistory* history = FindLayerSnapshotHistory(m_layerName);
    if (!history) {
        std::unique_ptr<CLayerSnapshotHistory> created(new (std::nothrow) CLayerSnapshotHistory(m_layerName));
        if (!created || !g_layerSnapshotHistories.Insert(created.get(), 1)) return;
        history = created.release();
    }
    std::unique_ptr<CLayerSnapshot> snapshot(new (std::nothrow) CLayerSnapshot());
    if (!snapshot) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return;
    }
    if (!snapshot->Take(*layer)) return;
    const uint64_t id = snapshot->GetId();
    if (!history->Push(snapshot.get())) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return;
    }
    snapshot.release();
    m_snapshotId = id;
}

int32_t CApplyBrushCommand::Execute()
{
    CLayerSnapshotHistory* history = FindLayerSnapshotHistory(m_layerName);
    if (!FindLayer(m_layerName) || !history || m_snapshotId == 0) return 0;
    int32_t result = 1;
    const int32_t next = history->GetIndex() + 1;
    if (next < history->GetCount()) result = RestoreSnapshot(*history, next);
    InvalidatePage(true);
    return result;
}

int32_t CApplyBrushCommand::Undo()
{
    CLayerSnapshotHistory* history = FindLayerSnapshotHistory(m_layerName);
    if (!history) return 0;
    int32_t result = 1;
    const int32_t previous = history->GetIndex() - 1;
    if (previous >= -1) result = RestoreSnapshot(*history, previous);
    InvalidatePage(true);
    return result;
}

void CApplyBrushCommand::ReleaseUndoData()
{
    g_layerSnapshotHistories.RemoveAll();
}

void CApplyBrushCommand::Dropped(bool done)
{
    ForgetLayerStroke(m_snapshotId, done);
}

int32_t CApplyBrushCommand::RestoreSnapshot(CLayerSnapshotHistory& history, int32_t index)
{
    CMapLayer* layer = FindLayer(m_layerName);
    if (!layer) return 0;
    const CLayerSnapshot* snapshot = index == -1 ? history.GetStartingPoint() : history.GetSnapshot(index);
    if (snapshot) {
        // The layer takes the snapshot's lines, size included, sharing them until it paints them.
        if (!snapshot->RestoreInto(*layer)) return 0;
        NotifySizeChange(m_layerName);
        RestoreSelection();
    } else if (index == -1) {
        // The layer started empty; it keeps its size (all its lines share one empty line).
        CLayerSnapshot empty;
        const bool hasCells = layer->GetWidth() > 0 && layer->GetHeight() > 0;
        if (hasCells && !(empty.TakeEmpty(layer->GetWidth(), layer->GetHeight()) && empty.RestoreInto(*layer))) return 0;
        NotifySizeChange(m_layerName);
    } else {
        return 0;
    }
    history.SetIndex(index);
    return 1;
}
