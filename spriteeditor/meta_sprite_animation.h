#pragma once
#include "foundation/owned_ptr_array.h"
#include "spriteeditor/animation_entry.h"

#include <cstdint>
#include <string>

// A named, ordered list of entries, played back at one speed (milliseconds per shown entry) that
// <SetSpeed> entries change from their place on, sorted into a category of the animation tree. The
// animation owns its entries. Playback never writes the speed: what it plays at is the player's.
//
// Every animation counts itself in the process-wide animation count; the last one to go frees the
// shared items (the command frames), before it removes its own entries.
class CMetaSpriteAnimation : public COwnedPtrArray<CAnimationEntry>
{
public:
    static constexpr uint16_t kDefaultSpeed = 100;

    explicit CMetaSpriteAnimation(std::string name);
    virtual ~CMetaSpriteAnimation();

    // The array's operations on entries, with signed indices: -1 as a position or destination
    // means the end; any other negative index is out of range.
    virtual CAnimationEntry* Get(int32_t index) const;
    virtual bool Insert(CAnimationEntry* entry, uint8_t owned, int32_t position);
    virtual bool Move(int32_t from, int32_t to);
    virtual bool RemoveAt(int32_t index);
    virtual bool Remove(const CAnimationEntry* entry);

    int32_t GetEntryCount() const { return int32_t(Count()); }

    uint16_t GetSpeed() const { return m_speed; }
    void SetSpeed(uint16_t speed);
    const std::string& GetName() const { return m_name; }
    void SetName(std::string name);
    // Index of its category among the bank's categories (0: "Global Animations").
    int32_t GetCategory() const { return m_category; }
    void SetCategory(int32_t category);

private:
    using Entries = COwnedPtrArray<CAnimationEntry>;

    // Marks the workspace modified when an entry operation changed something; its result.
    static bool Changed(bool changed);

    uint16_t m_speed = kDefaultSpeed;
    std::string m_name;
    int32_t m_category = 0;
};
