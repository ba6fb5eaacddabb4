#pragma once
#include "foundation/owned_ptr_array.h"
#include "mapeditor/layer_snapshot.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMapLayer;

// The brush strokes recorded on one layer, each with two whole snapshots: the layer as it was when
// the stroke began, which its undo restores, and the layer as the stroke left it, which its redo
// restores. A stroke therefore never undoes what other commands did before it (lines, columns,
// sizes, clears, cuts), and those commands undo and redo on the layer as they left it. Snapshots
// share their unchanged lines with each other and with the layer, and consecutive strokes share the
// snapshot between them.
//
// The history also keeps where the next stroke starts: the layer as the last recorded change left
// it (a stroke, its undo or redo, or another command), or as it was when a stroke began. A stroke
// that began and was never recorded keeps that starting point, so its cells go with the next
// recorded stroke of the layer.
//
// A history follows its layer's name through renames. When the name passes to another layer while
// the history still holds strokes that may be redone (its layer is gone), the history is parked: no
// name finds it any more, but its strokes are still found by number. A history goes when its last
// stroke leaves the edit history, unless a stroke on its layer has begun and is not recorded yet.
class CLayerSnapshotHistory
{
public:
    using Snapshot = std::shared_ptr<const CLayerSnapshot>;
    struct Stroke
    {
        uint64_t id;
        // Null for a layer painted without its stroke begun and with nothing known of it before:
        // it started empty (see RecordLayerStroke).
        Snapshot before;
        Snapshot after;
    };

    explicit CLayerSnapshotHistory(std::string layerName) : m_layerName(std::move(layerName)) {}

    const std::string& GetLayerName() const { return m_layerName; }
    void SetLayerName(std::string layerName) { m_layerName = std::move(layerName); }
    bool IsParked() const { return m_parked; }
    void Park() { m_parked = true; }

    // The strokes still recorded.
    int32_t GetCount() const { return int32_t(m_strokes.size()); }
    // The stroke numbered id, or null.
    const Stroke* Find(uint64_t id) const;
    // Records a stroke from before to after, numbered anew (never 0); 0 when the list cannot grow.
    // after becomes where the next stroke starts, and no stroke is under way any more.
    uint64_t Push(Snapshot before, Snapshot after);
    // Forgets the stroke numbered id; false when it is not here.
    bool Forget(uint64_t id);

    // Where the next stroke starts; null when nothing is known (a layer painted without its stroke
    // begun, and no recorded change since).
    const Snapshot& GetStart() const { return m_start; }
    void SetStart(Snapshot start) { m_start = std::move(start); }
    // A stroke has begun on the layer and is not recorded yet.
    bool IsStrokeBegun() const { return m_strokeBegun; }
    void SetStrokeBegun(bool begun) { m_strokeBegun = begun; }
    // The history may go: no stroke recorded, none under way.
    bool IsUnused() const { return m_strokes.empty() && !m_strokeBegun; }

    // The snapshots held, each counted once however many strokes share it (for measuring memory).
    int32_t CountSnapshots() const;

private:
    std::string m_layerName;
    bool m_parked = false;
    std::vector<Stroke> m_strokes;
    Snapshot m_start;
    bool m_strokeBegun = false;
};

// The snapshot histories of every layer painted since the edit history was last reset.
extern COwnedPtrArray<CLayerSnapshotHistory> g_layerSnapshotHistories;

// The history of that layer name that is not parked, or null.
CLayerSnapshotHistory* FindLayerSnapshotHistory(const std::string& layerName);

// Whoever paints a stroke calls it before the stroke's first cell changes: the layer's history
// (made when it has none) takes the layer as it is now as where the stroke starts, unless a stroke
// begun before was never recorded (see the class). False (with the memory message) when the
// snapshot or the history cannot be made.
bool BeginLayerStroke(const CMapLayer& layer);

// Records the stroke just painted on the layer: from where it started to the layer as it is now.
// A layer painted without its stroke begun starts from the last recorded change, or, when there was
// none, it started empty (the stroke's undo then empties its cells, size kept). The stroke's number,
// or 0 when memory ran out (with the memory message): such a stroke is not recorded, and its cells
// go with the next one.
uint64_t RecordLayerStroke(const CMapLayer& layer);

// Empty cells of the layer's size; null with the memory message.
CLayerSnapshotHistory::Snapshot EmptyLayerSnapshot(const CMapLayer& layer);

// The stroke numbered id in any history, parked or not; null when none holds it (the histories
// were reset since, or it was forgotten).
const CLayerSnapshotHistory::Stroke* FindLayerStroke(uint64_t id);

// A recorded change (a command, an undo or a redo) has just changed the layer: its history, if it
// has one, starts the next stroke from the layer as it is now. restored is what a stroke's undo or
// redo just restored, which is the layer as it is now without taking another snapshot. When the
// snapshot cannot be taken the start is forgotten (with the memory message).
void NoteLayerChange(const CMapLayer& layer, CLayerSnapshotHistory::Snapshot restored = nullptr);

// The stroke numbered id is gone for good (its command was deleted: the edit history dropped it as
// the oldest or with a redo branch, or it was never recorded): its snapshots are freed unless a
// neighbouring stroke shares them, and a history left unused goes. Nothing when no history holds
// the stroke.
void ForgetLayerStroke(uint64_t id);

// The history of layer from goes with its new name to. A history still under to belongs to a layer
// that is gone: it is parked (or dropped when unused), so that it never reaches the renamed layer
// while its strokes stay ready for a redo.
void RenameLayerSnapshotHistory(const std::string& from, const std::string& to);

// A layer is made anew under layerName: a history still under that name belongs to a layer that is
// gone and is parked (or dropped when unused).
void ParkLayerSnapshotHistory(const std::string& layerName);
