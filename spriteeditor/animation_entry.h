#pragma once
#include <cstdint>
#include <variant>

class CCommandFrame;
class CMetaSpriteFrame;

// One step of an animation: a frame of the bank, or a command frame such as <SetSpeed>. The entry
// refers to its frame or command frame and never owns it.
class CAnimationEntry
{
public:
    enum Kind : int32_t { kSpriteFrame = 0, kCommandFrame = 1, kEmpty = 2 };
    // Flag bit: the entry is shown in the animation view (sprite frames only).
    static constexpr uint32_t kShownFlag = 1;

    // An empty entry: no object, flags 0, anchor 0.
    CAnimationEntry() = default;
    virtual ~CAnimationEntry() = default;
    CAnimationEntry(const CAnimationEntry&) = delete;
    CAnimationEntry& operator=(const CAnimationEntry&) = delete;

    // Copies kind, object, flags and anchor; null is ignored.
    virtual void CopyFrom(const CAnimationEntry* other);

    // Shows frame: a shown sprite-frame entry anchored on hotspot 0. Null is ignored.
    void SetFrame(CMetaSpriteFrame* frame);
    // Holds the command frame: a command entry, not shown. Null is ignored.
    void SetCommandFrame(CCommandFrame* commandFrame);

    Kind GetKind() const { return Kind(m_object.index()); }
    // The frame of a sprite-frame entry, else null.
    CMetaSpriteFrame* GetFrame() const;
    // The command frame of a command entry, else null.
    CCommandFrame* GetCommandFrame() const;
    uint32_t GetFlags() const { return m_flags; }
    // Index of the hotspot the animation view can centre the frame on.
    int32_t GetAnchor() const { return m_anchor; }
    void SetAnchor(int32_t anchor);

private:
    // The alternatives are in the order of Kind, so the kind is the alternative held.
    std::variant<CMetaSpriteFrame*, CCommandFrame*, std::monostate> m_object{std::monostate{}};
    uint32_t m_flags = 0;
    int32_t m_anchor = 0;
};
