#pragma once
#include "spriteeditor/meta_sprite_command.h"

#include <vector>

// Shifts hotspots, by their numbers, by (dx, dy) frame pixels in the frames of a range of entries;
// undo shifts them back. A frame lacking one of the numbers is skipped for it; a frame shown by
// several entries of the range is shifted once.
class CMoveHotSpotsCommand : public CMetaSpriteCommand
{
public:
    static constexpr const char* kName = "MetaSpriteEditor : Move HotSpots";
    static constexpr CMetaSpriteCommandReport kReport{IDS_CANT_EXECUTE_COMMAND, 0};

    // hotSpotIndices: count hotspot numbers in selection order, copied; firstEntry..lastEntry: the
    // range of entries (inclusive).
    CMoveHotSpotsCommand(CMetaSpriteView* view, const int32_t* hotSpotIndices, int32_t count, int32_t dx, int32_t dy,
                         std::string animationName, int32_t firstEntry, int32_t lastEntry, int32_t undoable = 1);

    int32_t Execute() override;
    int32_t Undo() override;

private:
    int32_t Shift(int32_t dx, int32_t dy) const;

    std::vector<int32_t> m_hotSpotIndices;
    int32_t m_dx;
    int32_t m_dy;
    int32_t m_firstEntry;
    int32_t m_lastEntry;
};
