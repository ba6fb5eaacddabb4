#include "spriteeditor/meta_sprite_animation.h"

#include "foundation/shared_item_registry.h"

CMetaSpriteAnimation::CMetaSpriteAnimation(std::string name) : m_name(std::move(name))
{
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
    return Entries::Insert(entry, owned, uint32_t(position));
}

bool CMetaSpriteAnimation::Move(int32_t from, int32_t to)
{
    return Entries::Move(uint32_t(from), uint32_t(to));
}

bool CMetaSpriteAnimation::RemoveAt(int32_t index)
{
    return Entries::RemoveAt(uint32_t(index));
}

bool CMetaSpriteAnimation::Remove(const CAnimationEntry* entry)
{
    return Entries::Remove(entry);
}
