#pragma once
#include "animexport/frame_image.h"
#include "spriteeditor/hot_spot.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CMetaSpriteAnimation;
class CMetaSpriteFrame;
class CSpriteBank;

// What an export holds, read off the sprite bank once: the animations exported, each entry that
// shows a frame with the time it shows for and the hotspot it is anchored on, and every distinct
// frame those entries show, composed once.
//
// Timing follows playback: an animation starts at its own speed and each <SetSpeed> entry sets the
// speed of the entries after it. Anchors follow the animation view: an entry's anchor that is not
// one of its frame's hotspots falls back to hotspot 0.
class CAnimationExportPlan
{
public:
    struct Entry
    {
        int32_t index = 0;       // the entry's index in its animation (<SetSpeed> entries counted)
        int32_t frame = 0;       // index into Frames()
        int32_t anchor = -1;     // hotspot the entry is anchored on, -1 when its frame has none
        uint32_t durationMs = 0; // the speed in force when the entry shows
        std::string key;         // "ANIMATION/INDEX", the animation's name in UTF-8
    };
    struct Animation
    {
        std::string name;     // as the workspace stores it
        std::string nameUtf8; // as it is shown
        std::vector<Entry> entries;
    };
    struct Frame
    {
        const CMetaSpriteFrame* source = nullptr;
        CFrameImage image;
        std::vector<CHotSpot> hotSpots;
    };

    // Reads every animation of bank, or only the one named animation (matched as the bank matches
    // names, ignoring case) when that is not null. False with the reason in *error when there is no
    // animation to export, the one named is not there, two exported animations have the same name
    // or a frame cannot be composed.
    bool Build(const CSpriteBank& bank, const std::string* animation, std::string* error);

    // False with the reason Build gives when bank holds no animation.
    static bool HasAnimations(const CSpriteBank& bank, std::string* error);

    const std::vector<Animation>& Animations() const { return m_animations; }
    const std::vector<Frame>& Frames() const { return m_frames; }

private:
    bool AddAnimation(const CMetaSpriteAnimation& animation, std::string* error);
    // Index of frame in Frames(), composing and adding it on first use; -1 when it cannot be composed.
    int32_t FrameSlot(CMetaSpriteFrame* frame);

    std::vector<Animation> m_animations;
    std::vector<Frame> m_frames;
    std::unordered_map<const CMetaSpriteFrame*, int32_t> m_slots;
};
