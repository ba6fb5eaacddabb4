#pragma once
#include "foundation/owned_ptr_array.h"
#include "mapeditor/layer_snapshot.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMapLayer;

// The painted states of one layer, oldest first, with the index of the state the layer shows now.
// Index -1 is the layer's starting point: what it held before the first stroke recorded here (a
// loaded layer's cells, or what a reset of the edit history left in it). A history without a
// starting point belongs to a layer that was empty then. Brush strokes are undone and redone by
// restoring these whole states, which share their unchanged lines with each other and the layer.
//
// Each recorded stroke made one snapshot; a history lives only as long as one of those strokes is
// still in the edit history. When the edit history lets a stroke go for good, what only that stroke
// could restore goes with it (ForgetLayerStroke).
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
    int32_t GetCount() const { return int32_t(m_snapshots.size()); }
    CLayerSnapshot* GetSnapshot(int32_t index) const
    {
        return index >= 0 && index < GetCount() ? m_snapshots[size_t(index)].get() : nullptr;
    }
    // The state before the first stroke, or null when the layer was empty then.
    const CLayerSnapshot* GetStartingPoint() const { return m_start.get(); }
    // Replaces the starting point (owned; null: the layer was empty).
    void SetStartingPoint(CLayerSnapshot* start) { m_start.reset(start); }
    // Forgets the starting point: the layer (made anew) starts empty.
    void StartEmpty() { m_start.reset(); }
    int32_t GetIndex() const { return m_index; }
    void SetIndex(int32_t index) { m_index = index; }

    // Drops the snapshots after the current index (the undone strokes), then appends snapshot
    // (owned) and makes it current. False when the list cannot grow; snapshot is not taken then.
    bool Push(CLayerSnapshot* snapshot);
    // Index of the snapshot numbered id, or -1.
    int32_t Find(uint64_t id) const;
    // The oldest strokes up to the one that made snapshot index are gone: that snapshot becomes
    // the starting point, the ones before it are freed, and the index follows.
    void DropUpTo(int32_t index);
    // The undone strokes from the one that made snapshot index are gone: it and the snapshots
    // after it are freed.
    void DropFrom(int32_t index);

private:
    std::string m_layerName;
    // Null for a layer that started empty.
    std::unique_ptr<CLayerSnapshot> m_start;
    std::vector<std::unique_ptr<CLayerSnapshot>> m_snapshots;
    int32_t m_index = -1;
};

// The snapshot histories of every layer painted since the edit history was last reset, one per
// layer name.
extern COwnedPtrArray<CLayerSnapshotHistory> g_layerSnapshotHistories;

// The history of that layer name (the first one from the front), or null.
CLayerSnapshotHistory* FindLayerSnapshotHistory(const std::string& layerName);

// Makes sure the layer has a snapshot history; one that holds no stroke yet gets the layer as it is
// now as its starting point. Whoever paints a stroke calls it before the stroke's first cell
// changes, so that undoing the stroke gives back what the layer held, whatever that was. False
// (with the memory message) when the snapshot cannot be taken.
bool BeginLayerStroke(const CMapLayer& layer);

// The edit history lets go for good of the stroke that made snapshot id: done when it was the
// oldest command and still done, undone when it was in a redo branch. What no remaining stroke can
// restore any more is freed, and a history left without strokes goes entirely, so that the next
// stroke on that layer starts from the layer as it is then. Nothing when no history holds the
// snapshot (the histories were reset since, or the layer's was dropped).
void ForgetLayerStroke(uint64_t snapshotId, bool done);

// The history of layer from goes with its new name to; a history left under to by a layer that no
// longer exists is dropped first, so that it can never be restored into the renamed layer.
void RenameLayerSnapshotHistory(const std::string& from, const std::string& to);
