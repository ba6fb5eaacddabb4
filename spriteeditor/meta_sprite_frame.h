#pragma once
#include "foundation/owned_ptr_array.h"
#include "spriteeditor/hot_spot.h"
#include "spriteeditor/sprite_composite.h"

#include <QPoint>

#include <cstdint>
#include <vector>

class CPictureBitmap;
class CSprite;

// One picture of an animation: sprites of the bank placed at given positions and composed into one
// picture with a transparency mask, and a list of numbered hotspots. Frames belong to the bank and
// are shared by every entry and animation that shows them.
//
// A frame always keeps at least one hotspot. Hotspot 0 starts out stored in the frame itself (the
// list's element 0 refers to that storage and does not own it); further hotspots are owned records.
class CMetaSpriteFrame
{
public:
    CMetaSpriteFrame();
    // Clears the layers, then deletes the owned hotspot records.
    virtual ~CMetaSpriteFrame();
    CMetaSpriteFrame(const CMetaSpriteFrame&) = delete;
    CMetaSpriteFrame& operator=(const CMetaSpriteFrame&) = delete;

    // Removes every layer and puts a fresh 4 x 4 canvas in; the frame is out of date.
    virtual void ClearPlacements();
    // Appends a hotspot; false when no storage.
    virtual bool AddHotSpot(int16_t x, int16_t y);
    // False when the frame has fewer than two hotspots or index is not one of them.
    virtual bool RemoveHotSpotAt(int32_t index);
    // Removes the first owned hotspot at (x, y) (the frame's own storage is skipped); false when the
    // frame has fewer than two hotspots or none matches.
    virtual bool RemoveHotSpot(int16_t x, int16_t y);
    virtual int32_t GetHotSpotCount() const;
    // x and y sign-extended; false for an index that is not a hotspot.
    virtual bool GetHotSpot(int32_t index, int32_t* x, int32_t* y) const;
    // The first hotspot at (x, y), index 0 included.
    virtual bool FindHotSpot(int16_t x, int16_t y, int32_t* index) const;
    // Stores the low 16 bits of x and y.
    virtual bool SetHotSpot(int32_t index, int32_t x, int32_t y);
    // Replaces the layers by copies of the other frame's sprite layers (sprite, hidden flag and
    // position). A layer that cannot be made shows "ERROR : Not enough memory", makes the result
    // false and the copy goes on. A null other changes nothing (true).
    virtual bool CopyPlacements(const CMetaSpriteFrame* other);
    // Inserts a visible layer showing sprite at (0, 0) at layer position (-1: on top). Shows
    // "ERROR : Not enough memory" when the layer cannot be made.
    virtual bool AddPlacement(CSprite* sprite, int32_t position);
    // The canvas (index 0) is refused.
    virtual bool RemovePlacementAt(int32_t index);
    // Layers, the canvas included.
    virtual int32_t GetPlacementCount() const;
    // The sprite of the first layer (from 1 on) whose sprite is named exactly name, or null.
    virtual CSprite* FindSpriteByName(const char* name) const;
    // The layer's picture for 1 <= index < count, else null.
    virtual CPictureBitmap* GetPlacementSprite(int32_t index) const;
    // The composed picture must be rebuilt before it is next used.
    virtual void Invalidate();
    virtual CSpritePlacement* SetPlacementHidden(int32_t index, bool hidden);
    virtual bool IsPlacementHidden(int32_t index) const;
    virtual CSpritePlacement* SetPlacementPosition(int32_t index, QPoint position);
    virtual QPoint GetPlacementPosition(int32_t index) const;
    // The composed picture, composing first when out of date; mask receives the mask. When the
    // picture cannot be made, "ERROR : Unable to create frame" is shown and the result is null.
    virtual const CPictureBitmap* GetPicture(const CPictureBitmap** mask = nullptr);
    // The same, saying nothing when the picture cannot be made: for callers that report the failure
    // themselves.
    const CPictureBitmap* ComposePicture(const CPictureBitmap** mask = nullptr);

    // Puts a hotspot back at index (0..count), the ones from there on moving up: the undo of a
    // deletion restores every hotspot at the number it had.
    bool InsertHotSpot(int32_t index, int16_t x, int16_t y);
    // Replaces every hotspot by hotSpots, in order; false for an empty list (a frame keeps one) or
    // when storage runs out part way.
    bool SetHotSpots(const std::vector<CHotSpot>& hotSpots);

    // The sprite whose import made this frame (the frame that shows just that sprite when the
    // sheet is first cut), or null for a frame made otherwise. A workspace stores it, so that the
    // frame found again after the sheet is imported anew is this one.
    const CSprite* GetImportSprite() const { return m_importSprite; }
    void SetImportSprite(const CSprite* sprite) { m_importSprite = sprite; }

    const CSpriteComposite& Composite() const { return m_composite; }

private:
    CHotSpot* HotSpot(int32_t index) const;
    bool RemoveHotSpotRecord(uint32_t index);

    CHotSpot m_firstHotSpot;
    COwnedPtrArray<CHotSpot> m_hotSpots;
    CSpriteComposite m_composite{0};
    const CSprite* m_importSprite = nullptr;
};
