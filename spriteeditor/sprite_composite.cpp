/*
 * Stacks pictures into one composed picture and a mask for it. Placement 0 holds the canvas that
 * is drawn on, and the layers start at index 1 and are drawn in list order, later ones on top.
 * Edits only set m_outOfDate; the work is done when Compose is next called, so several edits in a
 * row cost one composition. Recompose then sizes the canvas, fills it, draws the visible layers
 * and derives the mask, in that order.
 */
#include "spriteeditor/sprite_composite.h"

#include "picture/text_exception.h"

#include <algorithm>
#include <cstring>
#include <limits>

CSpritePlacement::~CSpritePlacement()
{
    // A placement can merely borrow its picture, which then has to outlive it. The canvas is
    // owned, and goes with its placement.
    if (ownsPicture) delete picture;
}

CSpriteComposite::CSpriteComposite(uint32_t fillColour) : m_fillColour(fillColour)
{
    AddCanvas();
}

CSpriteComposite::~CSpriteComposite() = default;

// Expects an empty list, because the canvas must land at index 0. Both callers see to that: the
// constructor, and Clear after RemoveAll.
void CSpriteComposite::AddCanvas()
{
    auto* canvas = new CPictureBitmap();
    try {
        canvas->create(kInitialCanvasSide, kInitialCanvasSide, 32, true);
    } catch (const CTextException&) {
        // The default bitmap serves; the first composition makes the canvas it needs.
    }
    m_placements.Insert(new CSpritePlacement(canvas, 1), 1);
    m_outOfDate = 1;
}

void CSpriteComposite::Clear()
{
    m_placements.RemoveAll();
    // The canvas is put back at once, since Recompose uses placement 0 without checking that it
    // exists.
    AddCanvas();
}

// Index 0 gives null here, which keeps the canvas from being hidden or moved like a layer.
CSpritePlacement* CSpriteComposite::Layer(int32_t index) const
{
    return index >= 1 ? m_placements.Get(uint32_t(index)) : nullptr;
}

bool CSpriteComposite::InsertPlacement(CSpritePlacement* placement, uint8_t owned, int32_t position)
{
    // Keeps the canvas first: position 0 is raised to 1, 3 stays 3, and a negative position
    // appends.
    const uint32_t at = position < 0 ? COwnedPtrArray<CSpritePlacement>::kEnd : uint32_t(std::max(position, 1));
    if (!m_placements.Insert(placement, owned, at)) return false;
    m_outOfDate = 1;
    return true;
}

bool CSpriteComposite::RemovePlacementAt(int32_t index)
{
    if (index < 1 || !m_placements.RemoveAt(uint32_t(index))) return false;
    m_outOfDate = 1;
    return true;
}

int32_t CSpriteComposite::GetPlacementCount() const
{
    return int32_t(m_placements.Count());
}

CPictureBitmap* CSpriteComposite::GetPlacementPicture(int32_t index) const
{
    // Accepts index 0 as well and then gives the canvas. Nothing is composed here, so call Compose
    // first when the current image is wanted.
    const CSpritePlacement* placement = index >= 0 ? m_placements.Get(uint32_t(index)) : nullptr;
    return placement ? placement->picture : nullptr;
}

void CSpriteComposite::Invalidate()
{
    // For changes made to a layer's picture itself, which the composite cannot notice, such as a
    // sprite being cut again.
    m_outOfDate = 1;
}

bool CSpriteComposite::IsUpToDate() const
{
    return !m_outOfDate;
}

CSpritePlacement* CSpriteComposite::GetCanvasPlacement() const
{
    return m_placements.Get(0);
}

CSpritePlacement* CSpriteComposite::SetPlacementHidden(int32_t index, bool hidden)
{
    CSpritePlacement* layer = Layer(index);
    if (!layer) return nullptr;
    layer->hidden = hidden ? 1 : 0;
    m_outOfDate = 1;
    return layer;
}

bool CSpriteComposite::IsPlacementHidden(int32_t index) const
{
    const CSpritePlacement* layer = Layer(index);
    // A layer that does not exist counts as hidden, and so does index 0.
    return !layer || layer->hidden;
}

CSpritePlacement* CSpriteComposite::SetPlacementPosition(int32_t index, QPoint position)
{
    CSpritePlacement* layer = Layer(index);
    if (!layer) return nullptr;
    layer->x = position.x();
    layer->y = position.y();
    m_outOfDate = 1;
    return layer;
}

QPoint CSpriteComposite::GetPlacementPosition(int32_t index) const
{
    const CSpritePlacement* layer = Layer(index);
    // A missing layer also gives (0, 0), so the result does not tell it from a layer at the
    // origin.
    return layer ? QPoint(layer->x, layer->y) : QPoint(0, 0);
}

bool CSpriteComposite::Compose(const CPictureBitmap** mask)
{
    // After a failed Recompose the flag is still set, so the next call tries again.
    const bool composed = !m_outOfDate || Recompose();
    // The composite keeps ownership of the mask, and a later composition may replace it. It is
    // null until one has been made.
    if (mask) *mask = m_mask.get();
    return composed;
}

bool CSpriteComposite::Recompose()
{
    // Hidden layers count for the size, so that showing a layer again does not move the others.
    int64_t minX = 0, minY = 0;
    for (int32_t i = 1; i < GetPlacementCount(); ++i) {
        if (const CSpritePlacement* layer = Layer(i); layer->picture) {
            minX = std::min<int64_t>(minX, layer->x);
            minY = std::min<int64_t>(minY, layer->y);
        }
    }
    int64_t neededWidth = 0, neededHeight = 0;
    for (int32_t i = 1; i < GetPlacementCount(); ++i) {
        if (const CSpritePlacement* layer = Layer(i); layer->picture) {
            // Computed in 64 bits, as position plus width may pass the 32-bit range. Layers at x
            // -5, width 20, and x 10, width 30, give minX -5 and the widths 20 and 45, so 45 is
            // needed.
            neededWidth = std::max(neededWidth, layer->x + int64_t(layer->picture->width) - minX);
            neededHeight = std::max(neededHeight, layer->y + int64_t(layer->picture->height) - minY);
        }
    }
    CPictureBitmap& canvas = *GetCanvasPlacement()->picture;
    // A canvas that is large enough both ways is kept, even if larger than needed. Otherwise it
    // takes exactly the needed size: 100 by 50 with 60 by 80 needed becomes 60 by 80.
    if (canvas.width < neededWidth || canvas.height < neededHeight) {
        if (neededWidth > std::numeric_limits<int32_t>::max() || neededHeight > std::numeric_limits<int32_t>::max())
            return false;
        try {
            canvas.create(int32_t(neededWidth), int32_t(neededHeight), 32, true);
        } catch (const CTextException&) {
            return false;
        }
    }
    // Wipes the previous composition, which would otherwise show through wherever the layers no
    // longer reach.
    FillCanvas(canvas);
    for (int32_t i = 1; i < GetPlacementCount(); ++i) {
        const CSpritePlacement* layer = Layer(i);
        if (!layer->picture || layer->hidden) continue;
        // alphaBlit counts rows from the bottom of the canvas.
        const int64_t top = layer->y - minY;
        // With a canvas 64 high, a picture 20 high, y 3 and minY -2, top is 5 and the picture
        // starts 64 - 20 - 5 = 39 rows from the bottom.
        canvas.alphaBlit(*layer->picture, int(layer->x - minX), int(canvas.height - layer->picture->height - top));
    }
    // Reads the finished canvas, so it must follow the last layer. A mask that cannot be made does
    // not fail the composition.
    RebuildMask(canvas);
    m_outOfDate = 0;
    return true;
}

void CSpriteComposite::FillCanvas(CPictureBitmap& canvas) const
{
    if (canvas.bitsPerPixel == 32) {
        for (int32_t y = 0; y < canvas.height; ++y) std::fill_n(reinterpret_cast<uint32_t*>(canvas.rows[y]), canvas.width, m_fillColour);
    } else if (canvas.bitsPerPixel == 8) {
        // An 8-bit canvas stores palette indices, so the closest palette entry stands in for the
        // fill colour.
        const uint8_t index = uint8_t(canvas.nearestColorIndex(m_fillColour));
        for (int32_t y = 0; y < canvas.height; ++y) std::memset(canvas.rows[y], index, size_t(canvas.width));
    }
}

void CSpriteComposite::RebuildMask(const CPictureBitmap& canvas)
{
    // The mask has the canvas's size and depth; it is made again only when they change, since every
    // one of its pixels is written below.
    const bool fits = m_mask && m_mask->width == canvas.width && m_mask->height == canvas.height &&
                      m_mask->bitsPerPixel == canvas.bitsPerPixel;
    if (!fits) {
        try {
            // Built separately and moved in only when complete, so an exception leaves m_mask as
            // it was.
            auto mask = std::make_unique<CPictureBitmap>();
            mask->create(canvas.width, canvas.height, canvas.bitsPerPixel, canvas.hasAlpha != 0);
            if (canvas.palette) mask->setPalette(canvas.palette);
            m_mask = std::move(mask);
        } catch (const CTextException&) {
            return; // the previous mask stays; drawing is then only less exact
        }
    }
    for (int32_t y = 0; y < canvas.height; ++y) {
        if (canvas.bitsPerPixel == 32) {
            const uint32_t* from = reinterpret_cast<const uint32_t*>(canvas.rows[y]);
            uint32_t* to = reinterpret_cast<uint32_t*>(m_mask->rows[y]);
            // The whole 32-bit value is tested, alpha included: only 0 gives all ones, while black
            // with a nonzero alpha gives 0.
            for (int32_t x = 0; x < canvas.width; ++x) to[x] = from[x] == 0 ? 0xFFFFFFFFu : 0u;
        } else if (canvas.bitsPerPixel == 8) {
            const uint8_t* from = canvas.rows[y];
            uint8_t* to = m_mask->rows[y];
            for (int32_t x = 0; x < canvas.width; ++x) to[x] = from[x] == 0 ? 0xFF : 0;
        }
    }
}
