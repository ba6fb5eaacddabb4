/*
 * Records each brush stroke as a pair of snapshots in a history found by layer name, and keeps the
 * snapshot from which the next stroke starts. Beginning a stroke fixes that start, recording it
 * pairs the start with the layer's present state, and that state becomes the new start. Other
 * changes to the layer have to be noted here too, or the next stroke's undo would take them back
 * as well. Renaming a layer or making a new one retires any history that still holds the name.
 */
#include "mapeditor/layer_snapshot_history.h"

#include "foundation/message_service.h"
#include "foundation/string_table.h"
#include "mapeditor/map_layer.h"

#include <algorithm>
#include <new>
#include <set>

COwnedPtrArray<CLayerSnapshotHistory> g_layerSnapshotHistories;

namespace {

using Snapshot = CLayerSnapshotHistory::Snapshot;

// One counter serves all histories, so a number identifies one stroke among them all. It is
// incremented before use: the first stroke gets 1, and 0 stays free to mean failure.
uint64_t g_lastStrokeId = 0;

// A snapshot to fill, or null with the memory message.
std::shared_ptr<CLayerSnapshot> NewSnapshot()
{
    try {
        return std::make_shared<CLayerSnapshot>();
    } catch (const std::bad_alloc&) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

// The layer as it is now, or null with the memory message.
Snapshot TakeSnapshot(const CMapLayer& layer)
{
    std::shared_ptr<CLayerSnapshot> snapshot = NewSnapshot();
    return snapshot && snapshot->Take(layer) ? snapshot : nullptr;
}

// The layer as it is now: start itself when the layer still shows it, else a new snapshot.
Snapshot SnapshotOf(const CMapLayer& layer, const Snapshot& start)
{
    // Reusing start is what lets neighbouring strokes share a snapshot, and it saves a table of
    // lines when nothing has changed.
    return start && start->Shows(layer) ? start : TakeSnapshot(layer);
}

// The layer's history, made when it has none; null with the memory message.
CLayerSnapshotHistory* ObtainHistory(const std::string& layerName)
{
    if (CLayerSnapshotHistory* existing = FindLayerSnapshotHistory(layerName)) return existing;
    std::unique_ptr<CLayerSnapshotHistory> made(new (std::nothrow) CLayerSnapshotHistory(layerName));
    if (!made || !g_layerSnapshotHistories.Insert(made.get(), 1)) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The array owns the history once Insert has succeeded; until then made deletes it on an early
    // return.
    return made.release();
}

// history belongs to a layer that is gone and whose name is passing to another layer.
void Retire(CLayerSnapshotHistory* history)
{
    if (!history) return;
    // Tests the count and not IsUnused, so a stroke begun but never recorded does not keep the
    // history of a vanished layer.
    if (history->GetCount() == 0) {
        g_layerSnapshotHistories.Remove(history);
        return;
    }
    // Only a redo of its strokes can reach it now, and they restore their own snapshots.
    history->Park();
    // With the flag cleared, IsUnused becomes true as soon as the last stroke is forgotten, and
    // the parked history can go.
    history->SetStrokeBegun(false);
    history->SetStart(nullptr);
}

} // namespace

const CLayerSnapshotHistory::Stroke* CLayerSnapshotHistory::Find(uint64_t id) const
{
    for (const Stroke& stroke : m_strokes)
        if (stroke.id == id) return &stroke;
    return nullptr;
}

uint64_t CLayerSnapshotHistory::Push(Snapshot before, Snapshot after)
{
    const uint64_t id = ++g_lastStrokeId;
    try {
        // after is copied here because it is needed again as the next start. If the list cannot
        // grow, the start and the begun flag stay as they were.
        m_strokes.push_back(Stroke{id, std::move(before), after});
    } catch (const std::bad_alloc&) {
        return 0;
    }
    m_start = std::move(after);
    m_strokeBegun = false;
    return id;
}

bool CLayerSnapshotHistory::Forget(uint64_t id)
{
    const auto found = std::find_if(m_strokes.begin(), m_strokes.end(), [id](const Stroke& s) { return s.id == id; });
    if (found == m_strokes.end()) return false;
    m_strokes.erase(found);
    return true;
}

int32_t CLayerSnapshotHistory::CountSnapshots() const
{
    // Counts by address. Strokes A to B and B to C with C as the start hold three snapshots, not
    // five; a null before or start is taken out at the end.
    std::set<const CLayerSnapshot*> held;
    for (const Stroke& stroke : m_strokes) held.insert({stroke.before.get(), stroke.after.get()});
    held.insert(m_start.get());
    held.erase(nullptr);
    return int32_t(held.size());
}

CLayerSnapshotHistory* FindLayerSnapshotHistory(const std::string& layerName)
{
    for (uint32_t i = 0; i < g_layerSnapshotHistories.Count(); ++i) {
        CLayerSnapshotHistory* history = g_layerSnapshotHistories.Get(i);
        if (history && !history->IsParked() && history->GetLayerName() == layerName) return history;
    }
    return nullptr;
}

bool BeginLayerStroke(const CMapLayer& layer)
{
    CLayerSnapshotHistory* history = ObtainHistory(layer.GetName());
    if (!history) return false;
    // A stroke begun before and never recorded keeps its start: its cells go with this stroke.
    if (history->IsStrokeBegun() && history->GetStart()) return true;
    Snapshot start = SnapshotOf(layer, history->GetStart());
    if (!start) return false;
    history->SetStart(std::move(start));
    history->SetStrokeBegun(true);
    return true;
}

uint64_t RecordLayerStroke(const CMapLayer& layer)
{
    CLayerSnapshotHistory* history = ObtainHistory(layer.GetName());
    if (!history) return 0;
    // A copy of the pointer, so the history keeps its start if the after snapshot cannot be made.
    Snapshot before = history->GetStart();
    Snapshot after = SnapshotOf(layer, before);
    if (!after) return 0;
    const uint64_t id = history->Push(std::move(before), std::move(after));
    if (id == 0) GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
    return id;
}

Snapshot EmptyLayerSnapshot(const CMapLayer& layer)
{
    std::shared_ptr<CLayerSnapshot> empty = NewSnapshot();
    return empty && empty->TakeEmpty(layer.GetWidth(), layer.GetHeight()) ? empty : nullptr;
}

const CLayerSnapshotHistory::Stroke* FindLayerStroke(uint64_t id)
{
    for (uint32_t i = 0; i < g_layerSnapshotHistories.Count(); ++i)
        if (const CLayerSnapshotHistory::Stroke* stroke = g_layerSnapshotHistories.Get(i)->Find(id)) return stroke;
    return nullptr;
}

void NoteLayerChange(const CMapLayer& layer, Snapshot restored)
{
    CLayerSnapshotHistory* history = FindLayerSnapshotHistory(layer.GetName());
    if (!history) return;
    // Leaves the begun flag alone: a stroke under way stays so, but now starts from the changed
    // layer.
    history->SetStart(restored ? std::move(restored) : SnapshotOf(layer, history->GetStart()));
}

void ForgetLayerStroke(uint64_t id)
{
    for (uint32_t i = 0; i < g_layerSnapshotHistories.Count(); ++i) {
        CLayerSnapshotHistory* history = g_layerSnapshotHistories.Get(i);
        if (!history->Forget(id)) continue;
        // Removal shifts the entries behind it, which does no harm because the loop ends here.
        if (history->IsUnused()) g_layerSnapshotHistories.RemoveAt(i);
        return;
    }
}

void RenameLayerSnapshotHistory(const std::string& from, const std::string& to)
{
    // Without this test the layer's own history would be retired under its unchanged name.
    if (from == to) return;
    // Has to come before the renaming, or two unparked histories would bear the same name and a
    // lookup would return whichever comes first.
    Retire(FindLayerSnapshotHistory(to));
    if (CLayerSnapshotHistory* history = FindLayerSnapshotHistory(from)) history->SetLayerName(to);
}

void ParkLayerSnapshotHistory(const std::string& layerName)
{
    Retire(FindLayerSnapshotHistory(layerName));
}
