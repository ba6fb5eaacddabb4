/*
 * Wraps the owning entry array with signed indices and marks the workspace modified when something
 * really changes. Entry operations pass their result through Changed, while the setters compare
 * old and new values first. Construction and destruction keep the process-wide animation count in
 * balance.
 */
#include "spriteeditor/meta_sprite_animation.h"

#include "foundation/shared_item_registry.h"
#include "history/workspace_history.h"

CMetaSpriteAnimation::CMetaSpriteAnimation(std::string name) : m_name(std::move(name))
{
    // Paired with ReleaseAnimationInstance in the destructor; without it the shared command frames
    // could be freed while this animation still refers to them.
    AddAnimationInstance();
}

CMetaSpriteAnimation::~CMetaSpriteAnimation()
{
    // Entries never own their command frames, so freeing those first leaves nothing dangling that
    // the entries' destruction would touch.
    ReleaseAnimationInstance();
}

CAnimationEntry* CMetaSpriteAnimation::Get(int32_t index) const
{
    return Entries::Get(uint32_t(index));
}

bool CMetaSpriteAnimation::Insert(CAnimationEntry* entry, uint8_t owned, int32_t position)
{
    // The cast turns -1 into the largest uint32_t, which the array takes as the end.
    return Changed(Entries::Insert(entry, owned, uint32_t(position)));
}

bool CMetaSpriteAnimation::Move(int32_t from, int32_t to)
{
    return Changed(Entries::Move(uint32_t(from), uint32_t(to)));
}

bool CMetaSpriteAnimation::RemoveAt(int32_t index)
{
    return Changed(Entries::RemoveAt(uint32_t(index)));
}

bool CMetaSpriteAnimation::Remove(const CAnimationEntry* entry)
{
    return Changed(Entries::Remove(entry));
}

void CMetaSpriteAnimation::SetSpeed(uint16_t speed)
{
    if (speed != m_speed) MarkWorkspaceModified();
    m_speed = speed;
}

void CMetaSpriteAnimation::SetName(std::string name)
{
    if (name != m_name) MarkWorkspaceModified();
    m_name = std::move(name);
}

void CMetaSpriteAnimation::SetCategory(int32_t category)
{
    if (category != m_category) MarkWorkspaceModified();
    m_category = category;
}

bool CMetaSpriteAnimation::Changed(bool changed)
{
    // A failed operation leaves the modified mark alone.
    if (changed) MarkWorkspaceModified();
    return changed;
}
