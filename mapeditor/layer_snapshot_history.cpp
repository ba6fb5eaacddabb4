#include "mapeditor/layer_snapshot_history.h"

#include "foundation/message_service.h"
#include "foundation/string_table.h"
#include "mapeditor/map_layer.h"

#include <new>

COwnedPtrArray<CLayerSnapshotHistory> g_layerSnapshotHistories;

bool CLayerSnapshotHistory::Push(CLayerSnapshot* snapshot)
{
    m_snapshots.RemoveRange(uint32_t(m_index + 1), m_snapshots.Count());
    if (!m_snapshots.Insert(snapshot, 1)) return false;
    m_index = int32_t(m_snapshots.Count()) - 1;
    return true;
}

CLayerSnapshotHistory* FindLayerSnapshotHistory(const std::string& layerName)
{
    for (uint32_t i = 0; i < g_layerSnapshotHistories.Count(); ++i) {
        CLayerSnapshotHistory* history = g_layerSnapshotHistories.Get(i);
        if (history && history->GetLayerName() == layerName) return history;
    }
    return nullptr;
}

bool BeginLayerStroke(const CMapLayer& layer)
{
    const std::string name = layer.GetName();
    if (FindLayerSnapshotHistory(name)) return true;
    std::unique_ptr<CLayerSnapshot> start(new (std::nothrow) CLayerSnapshot());
    if (!start) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return false;
    }
    // A starting point with missing lines would restore holes: better none than a wrong one.
    if (!start->Take(layer)) return false;
    std::unique_ptr<CLayerSnapshotHistory> history(new (std::nothrow) CLayerSnapshotHistory(name, start.release()));
    if (!history || !g_layerSnapshotHistories.Insert(history.get(), 1)) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return false;
    }
    history.release();
    return true;
}

void RenameLayerSnapshotHistory(const std::string& from, const std::string& to)
{
    if (from == to) return;
    if (CLayerSnapshotHistory* stale = FindLayerSnapshotHistory(to)) g_layerSnapshotHistories.Remove(stale);
    if (CLayerSnapshotHistory* history = FindLayerSnapshotHistory(from)) history->SetLayerName(to);
}
