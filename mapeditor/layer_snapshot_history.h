#pragma once
#include "foundation/owned_ptr_array.h"
#include "mapeditor/layer_snapshot.h"

#include <cstdint>
#include <memory>
#include <string>

class CMapLayer;

// The painted states of one layer, oldest first, with the index of the state the layer shows now.
// Index -1 is the layer's starting point: what it held before the first stroke recorded here (a
// loaded layer's cells, or what a reset of the edit history left in it). A history without a
// starting point belongs to a layer that was empty then. Brush strokes are undone and redone by
// restoring these whole copies.
class CLayerSnapshotHistory
{
public:
    // start: the starting point (owned), or null for a layer that started empty.
    explicit CLayerSnapshotHistory(std::string layerName, CLayerSnapshot* start = nullptr)
        : m_layerName(std::move(layerName)), m_start(start)
    {
    }

    const std::string& GetLayerName() const { return m_layerName; }
    void SetLayerName(std::string layerName) { m_layerName = std::move(layerName); }
    int32_t GetCount() const { return int32_t(m_snapshots.Count()); }
    CLayerSnapshot* GetSnapshot(int32_t index) const { return index >= 0 ? m_snapshots.Get(uint32_t(index)) : nullptr; }
    // The state before the first stroke, or null when the layer was empty then.
    const CLayerSnapshot* GetStartingPoint() const { return m_start.get(); }
    // Forgets the starting point: the layer (made anew) starts empty.
    void StartEmpty() { m_start.reset(); }
    int32_t GetIndex() const { return m_index; }
    void SetIndex(int32_t index) { m_index = index; }

    // Drops the snapshots after the current index (the undone strokes), then appends snapshot
    // (owned) and makes it current. False when the list cannot grow; snapshot is not taken then.
    bool Push(CLayerSnapshot* snapshot);

private:
    std::string m_layerName;
    std::unique_ptr<CLayerSnapshot> m_start;
    COwnedPtrArray<CLayerSnapshot> m_snapshots;
    int32_t m_index = -1;
};

// The snapshot histories of every layer painted since the edit history was last reset, one per
// layer name.
extern COwnedPtrArray<CLayerSnapshotHistory> g_layerSnapshotHistories;

// The history of that layer name (the first one from the front), or null.
CLayerSnapshotHistory* FindLayerSnapshotHistory(const std::string& layerName);

// Makes sure the layer has a snapshot history, whose starting point is then the layer as it is now.
// Whoever paints a stroke calls it before the stroke's first cell changes, so that undoing the
// stroke gives back what the layer held, whatever that was. False (with the memory message) when
// the copy cannot be made.
bool BeginLayerStroke(const CMapLayer& layer);

// The history of layer from goes with its new name to; a history left under to by a layer that no
// longer exists is dropped first, so that it can never be restored into the renamed layer.
void RenameLayerSnapshotHistory(const std::string& from, const std::string& to);
