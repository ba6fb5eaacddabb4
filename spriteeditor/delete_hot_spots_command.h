#pragma once
#include "spriteeditor/hot_spot.h"
#include "spriteeditor/meta_sprite_command.h"

#include <vector>

// Removes hotspots, by their numbers, from the frames of a range of entries; undo puts each back at
// the number it had and gives every entry its anchor back.
//
// A frame shown by several entries of the range loses the hotspots once, not once per entry: the
// numbers name the frame's hotspots as they were when the command was made. An entry anchored on a
// removed hotspot is anchored on hotspot 0; one anchored on a later hotspot follows it to its new
// number.
class CDeleteHotSpotsCommand : public CMetaSpriteCommand
{
public:
    static constexpr const char* kName = "MetaSpriteEditor : Delete HotSpots";
    static constexpr CMetaSpriteCommandReport kReport{IDS_CANT_EXECUTE_COMMAND, 0};

    // hotSpotIndices: count hotspot numbers in any order, copied; firstEntry..lastEntry: the range
    // of entries (inclusive).
    CDeleteHotSpotsCommand(CMetaSpriteView* view, const int32_t* hotSpotIndices, int32_t count,
                           std::string animationName, int32_t firstEntry, int32_t lastEntry, int32_t undoable = 1);

    int32_t Execute() override;
    int32_t Undo() override;

private:
    // What an entry of the range had before the first Execute.
    struct CSavedHotSpots
    {
        bool complete = false;          // every hotspot of the command was read for this entry
        int32_t anchor = 0;             // the entry's anchor
        std::vector<CHotSpot> positions; // the removed hotspots, ascending by number
    };

    // Reads what the first Execute removes; false when a frame lacks one of the hotspots.
    bool SaveHotSpots(const CMetaSpriteAnimation& animation);
    // True when every frame of the range keeps at least one hotspot after the removal.
    bool CanRemoveFromEveryFrame(const CMetaSpriteAnimation& animation) const;
    int32_t AnchorAfterRemoval(int32_t anchor) const;
    int32_t SelectedEntry() const { return m_firstEntry == m_lastEntry ? m_firstEntry : -1; }

    std::vector<int32_t> m_descending; // hotspot numbers, highest first, each once
    int32_t m_firstEntry;
    int32_t m_lastEntry;
    std::vector<CSavedHotSpots> m_saved; // one per entry of the range
};
