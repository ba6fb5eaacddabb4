/*
 * Flattens a sprite bank's animations into the lists an export reads. Build drops the previous
 * result, then hands the requested animation, or each in turn, to AddAnimation, which walks the
 * entries in order and asks FrameSlot for the index of each frame shown. FrameSlot composes a
 * frame at its first use and shares it across animations afterwards. A false return can leave the
 * lists partly filled, so they are meant to be read only after true.
 */
#include "animexport/animation_export_plan.h"

#include "foundation/name_text.h"
#include "spriteeditor/animation_entry.h"
#include "spriteeditor/command_frame.h"
#include "spriteeditor/meta_sprite_animation.h"
#include "spriteeditor/meta_sprite_frame.h"
#include "spriteeditor/set_speed_command_frame.h"
#include "spriteeditor/sprite_bank.h"

#include <set>

namespace {

std::string Utf8Name(const std::string& name) { return NameText(name).toUtf8().toStdString(); }

} // namespace

bool CAnimationExportPlan::Build(const CSpriteBank& bank, const std::string* animation, std::string* error)
{
    m_animations.clear();
    m_frames.clear();
    // The keys are raw frame addresses and the values index m_frames, so both are cleared
    // together: a stale entry would point at a slot that is gone.
    m_slots.clear();
    if (!HasAnimations(bank, error)) return false;
    if (animation) {
        const CMetaSpriteAnimation* found = bank.FindAnimation(animation->c_str());
        if (!found) {
            *error = "There is no animation " + Utf8Name(*animation) + " in the workspace";
            return false;
        }
        return AddAnimation(*found, error);
    }
    std::set<std::string> names;
    for (int32_t i = 0; i < bank.GetAnimationCount(); ++i) {
        const CMetaSpriteAnimation& each = *bank.GetAnimation(i);
        // Names key the frames and the animations of the JSON: two alike would mix them up.
        if (!names.insert(Utf8Name(each.GetName())).second) {
            *error = "Two animations are named " + Utf8Name(each.GetName());
            return false;
        }
        if (!AddAnimation(each, error)) return false;
    }
    return true;
}

bool CAnimationExportPlan::HasAnimations(const CSpriteBank& bank, std::string* error)
{
    if (bank.GetAnimationCount() > 0) return true;
    *error = "The workspace holds no animation to export";
    return false;
}

bool CAnimationExportPlan::AddAnimation(const CMetaSpriteAnimation& animation, std::string* error)
{
    Animation exported{animation.GetName(), Utf8Name(animation.GetName()), {}};
    uint32_t speed = animation.GetSpeed();
    for (int32_t i = 0; i < animation.GetEntryCount(); ++i) {
        const CAnimationEntry* entry = animation.Get(i);
        // Commands produce no exported entry but still use up an index. With a starting speed of
        // 100, the entries frame, <SetSpeed> 50, frame export as index 0 at 100 and index 2 at 50.
        if (const CCommandFrame* command = entry->GetCommandFrame()) {
            if (command->GetType() == CSetSpeedCommandFrame::kType)
                speed = static_cast<const CSetSpeedCommandFrame*>(command)->GetSpeed();
            continue;
        }
        CMetaSpriteFrame* frame = entry->GetFrame();
        if (!frame) continue;
        const int32_t slot = FrameSlot(frame);
        if (slot < 0) {
            *error = "A frame of animation " + exported.nameUtf8 + " cannot be composed";
            return false;
        }
        int32_t anchor = entry->GetAnchor();
        if (anchor < 0 || anchor >= frame->GetHotSpotCount()) anchor = frame->GetHotSpotCount() > 0 ? 0 : -1;
        exported.entries.push_back({i, slot, anchor, speed, exported.nameUtf8 + "/" + std::to_string(i)});
    }
    // An animation that shows no frame is still added, with empty entries; the exporter reports it
    // as having no preview.
    m_animations.push_back(std::move(exported));
    return true;
}

int32_t CAnimationExportPlan::FrameSlot(CMetaSpriteFrame* frame)
{
    if (const auto known = m_slots.find(frame); known != m_slots.end()) return known->second;
    Frame added;
    added.source = frame;
    // Failing here leaves m_frames and m_slots untouched, so no slot ever refers to a frame
    // without a picture.
    if (!added.image.Compose(*frame)) return -1;
    for (int32_t h = 0; h < frame->GetHotSpotCount(); ++h) {
        int32_t x = 0, y = 0;
        if (frame->GetHotSpot(h, &x, &y)) added.hotSpots.push_back({int16_t(x), int16_t(y)});
    }
    m_frames.push_back(std::move(added));
    return m_slots[frame] = int32_t(m_frames.size() - 1);
}
