/*
 * Holds one frame's hotspots and sprite layers and hands layer work to m_composite, which also
 * composes the picture. Layer 0 is the canvas, so walks over sprites start at 1. Hotspot changes
 * end in InsertHotSpot, RemoveHotSpotRecord or SetHotSpot, which mark the workspace modified once
 * a change is certain. Composing and Invalidate leave that mark alone.
 */
#include "spriteeditor/meta_sprite_frame.h"

#include "foundation/message_service.h"
#include "foundation/string_table.h"
#include "history/workspace_history.h"
#include "spriteeditor/sprite.h"

#include <new>

CMetaSpriteFrame::CMetaSpriteFrame()
{
    // The 0 marks the element as not owned, so the list never deletes a member of the frame.
    m_hotSpots.Insert(&m_firstHotSpot, 0);
}

CMetaSpriteFrame::~CMetaSpriteFrame()
{
    // Cleared directly and not through ClearPlacements, so that destroying a frame does not mark
    // the workspace modified.
    m_composite.Clear();
    m_hotSpots.RemoveAll();
}

void CMetaSpriteFrame::ClearPlacements()
{
    m_composite.Clear();
    MarkWorkspaceModified();
}

CHotSpot* CMetaSpriteFrame::HotSpot(int32_t index) const
{
    // The sign is tested before the cast, which would turn -1 into 4294967295.
    return index >= 0 ? m_hotSpots.Get(uint32_t(index)) : nullptr;
}

bool CMetaSpriteFrame::AddHotSpot(int16_t x, int16_t y)
{
    return InsertHotSpot(GetHotSpotCount(), x, y);
}

bool CMetaSpriteFrame::InsertHotSpot(int32_t index, int16_t x, int16_t y)
{
    // An index equal to the count is allowed and appends, which is how AddHotSpot works: with 3
    // hotspots, 0 to 3 are accepted.
    if (index < 0 || index > GetHotSpotCount()) return false;
    auto* hotSpot = new (std::nothrow) CHotSpot{x, y};
    if (!hotSpot) return false;
    if (m_hotSpots.Insert(hotSpot, 1, uint32_t(index))) {
        MarkWorkspaceModified();
        return true;
    }
    // The list did not take the record, so it is still owned here.
    delete hotSpot;
    return false;
}

bool CMetaSpriteFrame::RemoveHotSpotRecord(uint32_t index)
{
    // Removing the element that refers to the frame's own storage deletes nothing: it is not owned.
    if (m_hotSpots.Count() < 2 || !m_hotSpots.RemoveAt(index)) return false;
    MarkWorkspaceModified();
    return true;
}

bool CMetaSpriteFrame::RemoveHotSpotAt(int32_t index)
{
    return index >= 0 && RemoveHotSpotRecord(uint32_t(index));
}

bool CMetaSpriteFrame::RemoveHotSpot(int16_t x, int16_t y)
{
    for (uint32_t i = 0; i < m_hotSpots.Count(); ++i) {
        const CHotSpot* hotSpot = m_hotSpots.Get(i);
        // The frame's own storage is told by its address, not by index 0: InsertHotSpot at 0 moves
        // it up to index 1.
        if (hotSpot != &m_firstHotSpot && hotSpot->x == x && hotSpot->y == y) return RemoveHotSpotRecord(i);
    }
    return false;
}

int32_t CMetaSpriteFrame::GetHotSpotCount() const
{
    return int32_t(m_hotSpots.Count());
}

bool CMetaSpriteFrame::GetHotSpot(int32_t index, int32_t* x, int32_t* y) const
{
    const CHotSpot* hotSpot = HotSpot(index);
    if (!hotSpot) return false;
    *x = hotSpot->x;
    *y = hotSpot->y;
    return true;
}

bool CMetaSpriteFrame::FindHotSpot(int16_t x, int16_t y, int32_t* index) const
{
    for (int32_t i = 0; i < GetHotSpotCount(); ++i) {
        const CHotSpot* hotSpot = HotSpot(i);
        if (hotSpot->x == x && hotSpot->y == y) {
            *index = i;
            return true;
        }
    }
    return false;
}

bool CMetaSpriteFrame::SetHotSpot(int32_t index, int32_t x, int32_t y)
{
    CHotSpot* hotSpot = HotSpot(index);
    if (!hotSpot) return false;
    // The values are narrowed before the comparison, so only a real change marks the workspace:
    // 65541 is stored as 5, and over an existing 5 it changes nothing.
    const CHotSpot stored{int16_t(uint16_t(uint32_t(x))), int16_t(uint16_t(uint32_t(y)))};
    if (stored.x != hotSpot->x || stored.y != hotSpot->y) MarkWorkspaceModified();
    *hotSpot = stored;
    return true;
}

bool CMetaSpriteFrame::CopyPlacements(const CMetaSpriteFrame* other)
{
    if (!other) return true;
    ClearPlacements();
    bool copied = true;
    for (int32_t i = 1; i < other->GetPlacementCount(); ++i) {
        auto* sprite = dynamic_cast<CSprite*>(other->GetPlacementSprite(i));
        // Adding at -1 puts the layer on top, so going up from 1 keeps the other frame's stacking
        // order.
        if (!AddPlacement(sprite, -1)) {
            copied = false;
            continue;
        }
        // The new layer's index is taken from the count, not from i: if layer 2 could not be made,
        // the other frame's layer 3 becomes layer 2 here.
        const int32_t last = GetPlacementCount() - 1;
        SetPlacementHidden(last, other->IsPlacementHidden(i));
        SetPlacementPosition(last, other->GetPlacementPosition(i));
    }
    return copied;
}

bool CMetaSpriteFrame::AddPlacement(CSprite* sprite, int32_t position)
{
    auto* placement = new (std::nothrow) CSpritePlacement(sprite, 0);
    if (!placement) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return false;
    }
    // A null sprite or a refused insertion shows no message; the placement is then deleted below.
    if (sprite && m_composite.InsertPlacement(placement, 1, position)) {
        MarkWorkspaceModified();
        return true;
    }
    delete placement;
    return false;
}

bool CMetaSpriteFrame::RemovePlacementAt(int32_t index)
{
    if (!m_composite.RemovePlacementAt(index)) return false;
    MarkWorkspaceModified();
    return true;
}

int32_t CMetaSpriteFrame::GetPlacementCount() const
{
    return m_composite.GetPlacementCount();
}

CSprite* CMetaSpriteFrame::FindSpriteByName(const char* name) const
{
    // Comparing a std::string with a null pointer is undefined, so null is turned away first.
    if (!name) return nullptr;
    for (int32_t i = 1; i < GetPlacementCount(); ++i) {
        auto* sprite = dynamic_cast<CSprite*>(GetPlacementSprite(i));
        if (sprite && sprite->GetName() == name) return sprite;
    }
    return nullptr;
}

CPictureBitmap* CMetaSpriteFrame::GetPlacementSprite(int32_t index) const
{
    return index >= 1 ? m_composite.GetPlacementPicture(index) : nullptr;
}

void CMetaSpriteFrame::Invalidate()
{
    m_composite.Invalidate();
}

CSpritePlacement* CMetaSpriteFrame::SetPlacementHidden(int32_t index, bool hidden)
{
    // The old flag must be read before the call below overwrites it. Index 0 marks nothing but is
    // still passed on.
    if (index >= 1 && IsPlacementHidden(index) != hidden) MarkWorkspaceModified();
    return m_composite.SetPlacementHidden(index, hidden);
}

bool CMetaSpriteFrame::IsPlacementHidden(int32_t index) const
{
    return m_composite.IsPlacementHidden(index);
}

CSpritePlacement* CMetaSpriteFrame::SetPlacementPosition(int32_t index, QPoint position)
{
    // Putting a layer back where it already is leaves the workspace unmarked; an index outside the
    // layers is left to the composite to answer.
    if (index >= 1 && index < GetPlacementCount() && GetPlacementPosition(index) != position) MarkWorkspaceModified();
    return m_composite.SetPlacementPosition(index, position);
}

QPoint CMetaSpriteFrame::GetPlacementPosition(int32_t index) const
{
    return m_composite.GetPlacementPosition(index);
}

const CPictureBitmap* CMetaSpriteFrame::GetPicture(const CPictureBitmap** mask)
{
    const CPictureBitmap* picture = ComposePicture(mask);
    if (!picture) GetMessageService().ShowString(IDS_CANT_CREATE_FRAME);
    return picture;
}

const CPictureBitmap* CMetaSpriteFrame::ComposePicture(const CPictureBitmap** mask)
{
    // The result points at the composite's own canvas, so the caller must not delete it.
    return m_composite.Compose(mask) ? &m_composite.Canvas() : nullptr;
}

bool CMetaSpriteFrame::SetHotSpots(const std::vector<CHotSpot>& hotSpots)
{
    // Refused before anything is removed, so the frame keeps its hotspots.
    if (hotSpots.empty()) return false;
    // Hotspot 0 stays in the frame's own storage; the records after it are made anew.
    while (GetHotSpotCount() > 1) RemoveHotSpotRecord(uint32_t(GetHotSpotCount() - 1));
    if (!SetHotSpot(0, hotSpots.front().x, hotSpots.front().y)) return false;
    // A failure here is not rolled back: if the third of four hotspots cannot be made, the frame
    // is left with the first two.
    for (size_t i = 1; i < hotSpots.size(); ++i)
        if (!AddHotSpot(hotSpots[i].x, hotSpots[i].y)) return false;
    return true;
}
