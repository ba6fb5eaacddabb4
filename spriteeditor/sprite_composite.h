#pragma once
#include "foundation/owned_ptr_array.h"
#include "picture/picture_bitmap.h"
#include "spriteeditor/sprite_placement.h"

#include <QPoint>

#include <cstdint>
#include <memory>

// The layered picture of a metasprite frame. Layer 0 is the canvas, a 32-bit picture with hasAlpha
// set that the composite owns; layers 1 and up are pictures drawn over it in index order. The
// composed canvas and its transparency mask are rebuilt only when something changed and a picture
// is asked for; the canvas is re-created only when it is too small for the layers.
class CSpriteComposite
{
public:
    static constexpr int32_t kInitialCanvasSide = 4;

    // fillColour: the 32-bit pixel the canvas is cleared to before composing (0 for frames).
    explicit CSpriteComposite(uint32_t fillColour);
    virtual ~CSpriteComposite();
    CSpriteComposite(const CSpriteComposite&) = delete;
    CSpriteComposite& operator=(const CSpriteComposite&) = delete;

    // Inserts a layer at position (-1: at the end; positions below 1 go right after the canvas,
    // which stays layer 0). Marks the composite out of date.
    virtual bool InsertPlacement(CSpritePlacement* placement, uint8_t owned, int32_t position);
    // Removes a layer; the canvas (index 0) is refused. Marks the composite out of date.
    virtual bool RemovePlacementAt(int32_t index);
    // Layers, the canvas included.
    virtual int32_t GetPlacementCount() const;
    // The picture of any layer below the count, canvas included; else null.
    virtual CPictureBitmap* GetPlacementPicture(int32_t index) const;
    virtual void Invalidate();
    virtual bool IsUpToDate() const;
    virtual CSpritePlacement* GetCanvasPlacement() const;
    // Composes when out of date (see Recompose). mask, when given, receives the mask of the last
    // successful composition (null before the first). False when the canvas could not be made large
    // enough.
    virtual bool Compose(const CPictureBitmap** mask = nullptr);
    // The layer (1..count-1) or null; marks the composite out of date.
    virtual CSpritePlacement* SetPlacementHidden(int32_t index, bool hidden);
    // An index that is not a layer 1..count-1 reads as hidden.
    virtual bool IsPlacementHidden(int32_t index) const;
    // The layer (1..count-1) or null; marks the composite out of date.
    virtual CSpritePlacement* SetPlacementPosition(int32_t index, QPoint position);
    // (0, 0) for an index that is not a layer 1..count-1.
    virtual QPoint GetPlacementPosition(int32_t index) const;

    // Removes every layer (deleting the pictures they own) and makes a fresh 4 x 4 canvas.
    void Clear();

    const CPictureBitmap& Canvas() const { return *GetCanvasPlacement()->picture; }
    // The mask of the last successful composition, or null before the first.
    const CPictureBitmap* Mask() const { return m_mask.get(); }

private:
    CSpritePlacement* Layer(int32_t index) const;
    void AddCanvas();
    // Clears the canvas to the fill colour, blends every visible layer onto it with the layers'
    // common minimum corner (never beyond (0, 0)) at the canvas's top-left, and rebuilds the mask:
    // all ones where the composed pixel is 0, zero elsewhere.
    bool Recompose();
    void FillCanvas(CPictureBitmap& canvas) const;
    void RebuildMask(const CPictureBitmap& canvas);

    uint8_t m_outOfDate = 1;
    COwnedPtrArray<CSpritePlacement> m_placements;
    uint32_t m_fillColour;
    // Made by the first composition and re-made only when the canvas changes size.
    std::unique_ptr<CPictureBitmap> m_mask;
};
