/*
 * Removes numbered hotspots from the frames of an entry range and puts them back. The first
 * Execute saves positions and anchors per entry, then checks that the removal is possible
 * throughout the range before changing a frame. Since entries can share a frame, hotspots are
 * changed once per frame while anchors are changed once per entry. Undo needs the saved records
 * and the same valid range.
 */
#include "spriteeditor/delete_hot_spots_command.h"

#include "spriteeditor/meta_sprite_animation.h"
#include "spriteeditor/meta_sprite_frame.h"

#include <algorithm>
#include <functional>
#include <set>

namespace {

// The frames of the entries first..last, each once, in entry order, with the entries showing them.
template <class F>
void ForEachEntryFrame(const CMetaSpriteAnimation& animation, int32_t first, int32_t last, F&& visit)
{
    // Entries are used without a null check below, so callers must have confirmed the range with
    // IsEntryRange.
    std::set<const CMetaSpriteFrame*> seen;
    for (int32_t i = first; i <= last; ++i) {
        CAnimationEntry* entry = animation.Get(i);
        if (entry->GetKind() != CAnimationEntry::kSpriteFrame || !entry->GetFrame()) continue;
        const bool firstSight = seen.insert(entry->GetFrame()).second;
        visit(i, *entry, *entry->GetFrame(), firstSight);
    }
}

} // namespace

CDeleteHotSpotsCommand::CDeleteHotSpotsCommand(CMetaSpriteView* view, const int32_t* hotSpotIndices, int32_t count,
                                               std::string animationName, int32_t firstEntry, int32_t lastEntry,
                                               int32_t undoable)
    : CMetaSpriteCommand(view, kName, std::move(animationName), undoable),
      m_descending(CopyIndices(hotSpotIndices, count)), m_firstEntry(firstEntry), m_lastEntry(lastEntry)
{
    // Highest first keeps the lower numbers valid during removal, and dropping duplicates stops
    // one number from removing two hotspots: {1, 4, 1} becomes {4, 1}.
    std::sort(m_descending.begin(), m_descending.end(), std::greater<int32_t>());
    m_descending.erase(std::unique(m_descending.begin(), m_descending.end()), m_descending.end());
}

bool CDeleteHotSpotsCommand::SaveHotSpots(const CMetaSpriteAnimation& animation)
{
    m_saved.assign(size_t(m_lastEntry - m_firstEntry + 1), CSavedHotSpots());
    bool allRead = true;
    for (int32_t i = m_firstEntry; i <= m_lastEntry; ++i) {
        const CAnimationEntry* entry = animation.Get(i);
        const CMetaSpriteFrame* frame = entry->GetFrame();
        if (entry->GetKind() != CAnimationEntry::kSpriteFrame || !frame) continue; // an empty, incomplete record
        CSavedHotSpots& record = m_saved[size_t(i - m_firstEntry)];
        record.anchor = entry->GetAnchor();
        record.complete = true;
        // Read in reverse of m_descending, so positions run in ascending order: for {4, 1},
        // positions[0] belongs to hotspot 1 and positions[1] to hotspot 4.
        for (auto index = m_descending.rbegin(); index != m_descending.rend(); ++index) {
            int32_t x = 0, y = 0;
            if (!frame->GetHotSpot(*index, &x, &y)) {
                record.complete = false;
                allRead = false;
                break;
            }
            record.positions.push_back(CHotSpot{int16_t(x), int16_t(y)});
        }
    }
    return allRead;
}

bool CDeleteHotSpotsCommand::CanRemoveFromEveryFrame(const CMetaSpriteAnimation& animation) const
{
    bool possible = true;
    ForEachEntryFrame(animation, m_firstEntry, m_lastEntry, [&](int32_t, CAnimationEntry&, CMetaSpriteFrame& frame, bool) {
        const int32_t count = frame.GetHotSpotCount();
        if (m_descending.empty()) return;
        // Being sorted, the list needs only its two ends checked against the count. A frame with 3
        // hotspots can lose {2, 0}, as 3 - 2 leaves 1, but not {2, 1, 0}.
        if (m_descending.front() >= count || m_descending.back() < 0 || count - int32_t(m_descending.size()) < 1)
            possible = false;
    });
    return possible;
}

// Each removed number below the anchor shifts it down by one. With {4, 1} removed, anchor 3
// becomes 2, anchor 0 stays 0 and anchor 4 falls back to 0.
int32_t CDeleteHotSpotsCommand::AnchorAfterRemoval(int32_t anchor) const
{
    int32_t below = 0;
    for (int32_t index : m_descending) {
        if (index == anchor) return 0;
        if (index < anchor) ++below;
    }
    return anchor - below;
}

int32_t CDeleteHotSpotsCommand::Execute()
{
    CMetaSpriteAnimation* animation = FindAnimation();
    if (!animation || !IsEntryRange(*animation, m_firstEntry, m_lastEntry)) return AfterHotSpotStep(0, SelectedEntry());
    // Saved only while there is no record: a redo finds the hotspots the undo restored, so the
    // first record still fits. A failed read discards the partial record.
    if (m_saved.empty() && !SaveHotSpots(*animation)) {
        m_saved.clear();
        return AfterHotSpotStep(0, SelectedEntry());
    }
    // Checked first: a step that cannot remove every hotspot removes none.
    if (!CanRemoveFromEveryFrame(*animation)) return AfterHotSpotStep(0, SelectedEntry());
    bool removed = true;
    ForEachEntryFrame(*animation, m_firstEntry, m_lastEntry,
                      [&](int32_t, CAnimationEntry& entry, CMetaSpriteFrame& frame, bool firstSight) {
                          // A frame seen again has already lost its hotspots, and removing the
                          // same numbers twice would take others. The anchor belongs to the entry,
                          // so it is adjusted on every visit.
                          if (firstSight)
                              for (int32_t index : m_descending) removed = frame.RemoveHotSpotAt(index) && removed;
                          entry.SetAnchor(AnchorAfterRemoval(entry.GetAnchor()));
                      });
    return AfterHotSpotStep(removed ? 1 : 0, SelectedEntry());
}

int32_t CDeleteHotSpotsCommand::Undo()
{
    CMetaSpriteAnimation* animation = FindAnimation();
    if (!animation || !IsEntryRange(*animation, m_firstEntry, m_lastEntry) ||
        m_saved.size() != size_t(m_lastEntry - m_firstEntry + 1))
        return AfterHotSpotStep(0, SelectedEntry());
    bool restored = true;
    ForEachEntryFrame(*animation, m_firstEntry, m_lastEntry,
                      [&](int32_t i, CAnimationEntry& entry, CMetaSpriteFrame& frame, bool firstSight) {
                          const CSavedHotSpots& record = m_saved[size_t(i - m_firstEntry)];
                          // After the first failure the remaining entries are left as they are.
                          if (!restored || !record.complete) {
                              restored = false;
                              return;
                          }
                          // Ascending, so every hotspot lands on its old number.
                          if (firstSight) {
                              // k walks the saved positions in step with the ascending numbers.
                              size_t k = 0;
                              for (auto index = m_descending.rbegin(); index != m_descending.rend(); ++index, ++k)
                                  restored = frame.InsertHotSpot(*index, record.positions[k].x, record.positions[k].y) && restored;
                          }
                          entry.SetAnchor(record.anchor);
                      });
    return AfterHotSpotStep(restored ? 1 : 0, SelectedEntry());
}
