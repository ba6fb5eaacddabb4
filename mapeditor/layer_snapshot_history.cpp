#include "mapeditor/layer_snapshot_history.h"

#include "foundation/message_service.h"
#include "foundation/string_table.h"
#include "mapeditor/map_layer.h"

#include <algorithm>
#include <new>

COwnedPtrArray<CLayerSnapshotHistory> g_layerSnapshotHistories;

bool CLayerSnapshotHistory::Push(CLayerSnapshot* snapshot)
{
    if (!snapshot) return false;
    if (size_t(m_index + 1) < m_snapshots.size()) m_snapshots.resize(size_t(m_index + 1));
    try {
        m_snapshots.emplace_back(nullptr);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_snapshots.back().reset(snapshot);
    m_index = GetCount() - 1;
    return true;
}

int32_t CLayerSnapshotHistory::Find(uint64_t id) const
{
    for (int32_t i = 0; i < GetCount(); ++i)
        if (m_snapshots[size_t(i)]->GetId() == id) return i;
    return -1;
}

void CLayerSnapshotHistory::DropUpTo(int32_t index)
{
    if (index < 0 || index >= GetCount()) return;
    m_start = std::move(m_snapshots[size_t(index)]);
    m_snapshots.erase(m_snapshots.begin(), m_snapshots.begin() + index + 1);
    m_index = std::max(-1, m_index - (index + 1));
}

void CLayerSnapshotHistory::DropFrom(int32_t index)
{
    if (index < 0 || index >= GetCount()) return;
    m_snapshots.resize(size_t(index));
    m_index = std::min(m_index, index - 1);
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
    CLayerSnapshotHistory* existing = FindLayerSnapshotHistory(name);
    if (existing && existing->GetCount() > 0) return true;
    std::unique_ptr<CLayerSnapshot> start(new (std::nothrow) CLayerSnapshot());
    if (!start) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return false;
    }
    if (!start->Take(layer)) return false;
    // A stroke begun earlier was never recorded: its starting point may be out of date.
    if (existing) {
        existing->SetStartingPoint(start.release());
        return true;
    }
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

void ForgetLayerStroke(uint64_t snapshotId, bool done)
{
    for (uint32_t i = 0; i < g_layerSnapshotHistories.Count(); ++i) {
        CLayerSnapshotHistory* history = g_layerSnapshotHistories.Get(i);
        const int32_t index = history->Find(snapshotId);
        if (index < 0) continue;
        if (done)
            history->DropUpTo(index);
        else
            history->DropFrom(index);
        if (history->GetCount() == 0) g_layerSnapshotHistories.RemoveAt(i);
        return;
    }
}
