#pragma once
#include <cstdint>

// Objects that several arrays and the edit history refer to without owning them (the command frames
// of animations). They stay alive across undo and redo and are deleted together when the last
// animation is destroyed.
class CSharedItem
{
public:
    virtual ~CSharedItem() = default;
};

// Adds item to the process-wide registry. Null and items already registered are accepted without
// change (true). When the registry cannot grow, string 61205 is shown and the result is false.
bool RegisterSharedItem(CSharedItem* item);
bool IsSharedItemRegistered(const CSharedItem* item);
uint32_t SharedItemCount();
// Deletes every registered item and empties the registry.
void FreeSharedItems();

// Animation instance counter. Every animation calls AddAnimationInstance when it is constructed and
// ReleaseAnimationInstance first thing in its destructor; the release that brings the count from 1
// to 0 frees the shared items.
void AddAnimationInstance();
void ReleaseAnimationInstance();
uint32_t AnimationInstanceCount();
