#pragma once
#include "foundation/owned_ptr_array.h"
#include "mapeditor/layer_snapshot.h"

#include <cstdint>
#include <string>

// The painted states of one layer, oldest first, with the index of the state the layer shows now
// (-1: before the first snapshot, the layer as it was before any stroke). Brush strokes are undone
// and redone by restoring these whole copies.
class CLayerSnapshotHistory
{
public:
    explicit CLayerSnapshotHistory(std::string layerName) : m_layerName(std::move(layerName)) {}

    const std::string& GetLayerName() const { return m_layerName; }
    int32_t GetCount() const { return int32_t(m_snapshots.Count()); }
    CLayerSnapshot* GetSnapshot(int32_t index) const { return index >= 0 ? m_snapshots.Get(uint32_t(index)) : nullptr; }
    int32_t GetIndex() const { return m_index; }
    void SetIndex(int32_t index) { m_index = index; }

    // Drops the snapshots after the current index (the undone strokes), then appends snapshot
    // (owned) and makes it current. False when the list cannot grow; snapshot is not taken then.
    bool Push(CLayerSnapshot* snapshot);

private:
    std::string m_layerName;
    COwnedPtrArray<CLayerSnapshot> m_snapshots;
    int32_t m_index = -1;
};

// The snapshot histories of every layer painted so far, one per layer name.
extern COwnedPtrArray<CLayerSnapshotHistory> g_layerSnapshotHistories;

// The history of that layer name (the first one from the front), or null.
CLayerSnapshotHistory* FindLayerSnapshotHistory(const std::string& layerName);
