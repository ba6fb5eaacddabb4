/*
 * Stores one animation step as a variant whose held alternative is also the entry's kind, so
 * setting an object changes the kind with it. SetAnchor marks the workspace modified when the
 * value differs; CopyFrom, SetFrame and SetCommandFrame never do.
 */
#include "spriteeditor/animation_entry.h"

#include "history/workspace_history.h"

void CAnimationEntry::CopyFrom(const CAnimationEntry* other)
{
    if (!other) return;
    m_object = other->m_object;
    m_flags = other->m_flags;
    m_anchor = other->m_anchor;
}

void CAnimationEntry::SetFrame(CMetaSpriteFrame* frame)
{
    if (!frame) return;
    m_object = frame;
    m_flags |= kShownFlag;
    m_anchor = 0;
}

void CAnimationEntry::SetCommandFrame(CCommandFrame* commandFrame)
{
    if (!commandFrame) return;
    m_object = commandFrame;
    // Clears only the shown bit; other flags and the anchor stay.
    m_flags &= ~kShownFlag;
}

CMetaSpriteFrame* CAnimationEntry::GetFrame() const
{
    // get_if gives null when another alternative is held.
    auto* frame = std::get_if<CMetaSpriteFrame*>(&m_object);
    return frame ? *frame : nullptr;
}

CCommandFrame* CAnimationEntry::GetCommandFrame() const
{
    auto* commandFrame = std::get_if<CCommandFrame*>(&m_object);
    return commandFrame ? *commandFrame : nullptr;
}

void CAnimationEntry::SetAnchor(int32_t anchor)
{
    if (anchor != m_anchor) MarkWorkspaceModified();
    m_anchor = anchor;
}
