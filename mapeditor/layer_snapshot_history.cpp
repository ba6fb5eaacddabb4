#include "mapeditor/layer_snapshot_history.h"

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
