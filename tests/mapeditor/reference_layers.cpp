/*
 * Models layer edits and their undo history with full copies, as a yardstick for the real
 * commands. An edit copies the current state, finds its layer in the copy, changes it there and
 * hands the copy to Commit; a refusal returns before that, so a failed edit leaves both the cells
 * and the history as they were. The cursor picks the current state: those before it can be undone
 * to, those after it redone. Undo and redo therefore only move the cursor, and no stored state is
 * edited in place.
 */
#include "tests/mapeditor/reference_layers.h"

#include <algorithm>

namespace {

using Layer = CReferenceLayers::Layer;

constexpr int32_t kMaxSide = 8192;

// The pointer leads into the vector passed in, so it holds only until that vector grows or is
// moved away; the edits finish with it before they call Commit.
Layer* FindIn(std::vector<Layer>& layers, const std::string& name)
{
    for (Layer& layer : layers)
        if (layer.name == name) return &layer;
    return nullptr;
}

bool ValidSize(int32_t width, int32_t height)
{
    return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide;
}

// Unchecked: a column past the width would land in the next line, so callers test the position
// first.
CMapCell& At(Layer& layer, int32_t column, int32_t line)
{
    return layer.cells[size_t(line) * size_t(layer.width) + size_t(column)];
}

// Where the old cells go along one side: the anchor's third (0 start, 1 centre, 2 end) stays put;
// a centred side takes the smaller half of an odd difference at its start.
int32_t Shift(int32_t third, int32_t size, int32_t newSize)
{
    const int32_t difference = newSize - size;
    if (third == 0) return 0;
    if (third == 2) return difference;
    // From 4 to 7 the shift is 1, leaving one new cell at the start and two at the end; from 7 to
    // 4 it is -1, dropping one at the start and two at the end.
    return difference >= 0 ? difference / 2 : -(-difference / 2);
}

// A copy of layer at width x height whose cell (c, l) comes from (c - dx, l - dy), empty where that
// is outside the layer.
Layer Moved(const Layer& layer, int32_t width, int32_t height, int32_t dx, int32_t dy)
{
    Layer moved{layer.name, width, height, std::vector<CMapCell>(size_t(width) * size_t(height))};
    for (int32_t l = 0; l < height; ++l)
        for (int32_t c = 0; c < width; ++c) {
            // A negative shift cuts the start off: with dx = -1, column 0 takes the old column 1.
            const int32_t fromC = c - dx, fromL = l - dy;
            if (fromC >= 0 && fromL >= 0 && fromC < layer.width && fromL < layer.height)
                At(moved, c, l) = layer.cells[size_t(fromL) * size_t(layer.width) + size_t(fromC)];
        }
    return moved;
}

// layer without column (or line) index: the cells after it move back by one.
Layer Without(const Layer& layer, bool column, int32_t index)
{
    Layer shorter{layer.name, layer.width - (column ? 1 : 0), layer.height - (column ? 0 : 1), {}};
    // Visiting the cells line by line keeps the appended ones in storage order: without column 1,
    // "ABC/DEF" gives A, C, D, F, which is "AC/DF" at width 2.
    for (int32_t l = 0; l < layer.height; ++l)
        for (int32_t c = 0; c < layer.width; ++c)
            if ((column ? c : l) != index)
                shorter.cells.push_back(layer.cells[size_t(l) * size_t(layer.width) + size_t(c)]);
    return shorter;
}

// layer with an empty column (or line) at index: the cells from it on move on by one.
Layer With(const Layer& layer, bool column, int32_t index)
{
    Layer longer = Moved(layer, layer.width + (column ? 1 : 0), layer.height + (column ? 0 : 1), 0, 0);
    // Runs from the end backwards because it works in place: each cell must read its neighbour
    // before that one is overwritten. For "ABC" with index 1, "ABC." turns into "ABCC", "ABBC" and
    // then "A.BC".
    for (int32_t l = longer.height - 1; l >= 0; --l)
        for (int32_t c = longer.width - 1; c >= 0; --c) {
            const int32_t at = column ? c : l;
            if (at < index) continue;
            At(longer, c, l) = at == index ? CMapCell::Empty() : At(longer, column ? c - 1 : c, column ? l : l - 1);
        }
    return longer;
}

} // namespace

void CReferenceLayers::Start(std::vector<Layer> layers)
{
    m_states.assign(1, std::move(layers));
    m_cursor = 0;
}

const Layer* CReferenceLayers::Find(const std::string& name) const
{
    for (const Layer& layer : Layers())
        if (layer.name == name) return &layer;
    return nullptr;
}

bool CReferenceLayers::Commit(std::vector<Layer> next)
{
    // There is one state more than there are steps, so a capacity of 3 is full at four states.
    if (int32_t(m_states.size()) - 1 >= m_capacity) {
        if (m_cursor <= 1) {
            // The oldest step was the current one, or everything was undone: every step goes.
            m_states.erase(m_states.begin(), m_states.begin() + std::ptrdiff_t(m_cursor));
            m_states.resize(1);
            m_cursor = 0;
        } else {
            // Example with capacity 3, states s0 to s3 and the cursor on s2: s0 goes and the
            // cursor drops to 1 to stay on s2. Then s3 goes as undone and the new state follows,
            // leaving s1, s2 and the new one, with two steps to undo.
            m_states.erase(m_states.begin());
            --m_cursor;
        }
    }
    // Drops the undone states, since redoing them would no longer follow from the new step.
    m_states.resize(m_cursor + 1);
    m_states.push_back(std::move(next));
    m_cursor = m_states.size() - 1;
    return true;
}

bool CReferenceLayers::Stroke(const std::string& name, const std::vector<Paint>& cells)
{
    std::vector<Layer> next = Layers();
    Layer* layer = FindIn(next, name);
    if (!layer) return false;
    // Later entries win where a cell is listed twice. A stroke wholly outside the layer changes
    // nothing but is still committed.
    for (const Paint& paint : cells)
        if (paint.column >= 0 && paint.line >= 0 && paint.column < layer->width && paint.line < layer->height)
            At(*layer, paint.column, paint.line) = paint.cell;
    return Commit(std::move(next));
}

bool CReferenceLayers::Clear(const std::string& name, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    std::vector<Layer> next = Layers();
    Layer* layer = FindIn(next, name);
    // Only the rectangle's own size is tested, not whether it meets the layer: one lying wholly
    // outside empties nothing and still counts as a step.
    if (!layer || !ValidSize(right - left, bottom - top)) return false;
    for (int32_t l = std::max(top, 0); l < std::min(bottom, layer->height); ++l)
        for (int32_t c = std::max(left, 0); c < std::min(right, layer->width); ++c)
            At(*layer, c, l) = CMapCell::Empty();
    return Commit(std::move(next));
}

bool CReferenceLayers::InsertColumn(const std::string& name, int32_t index)
{
    std::vector<Layer> next = Layers();
    Layer* layer = FindIn(next, name);
    // Only a missing layer or a full width is refused; a bad index becomes an append, whereas
    // DeleteColumn refuses it.
    if (!layer || layer->width >= kMaxSide) return false;
    *layer = With(*layer, true, index < 0 || index > layer->width ? layer->width : index);
    return Commit(std::move(next));
}

bool CReferenceLayers::InsertLine(const std::string& name, int32_t index)
{
    std::vector<Layer> next = Layers();
    Layer* layer = FindIn(next, name);
    if (!layer || layer->height >= kMaxSide) return false;
    *layer = With(*layer, false, index < 0 || index > layer->height ? layer->height : index);
    return Commit(std::move(next));
}

bool CReferenceLayers::DeleteColumn(const std::string& name, int32_t index)
{
    std::vector<Layer> next = Layers();
    Layer* layer = FindIn(next, name);
    // The last remaining column can't go, which keeps the width at 1 or more.
    if (!layer || index < 0 || index >= layer->width || layer->width < 2) return false;
    *layer = Without(*layer, true, index);
    return Commit(std::move(next));
}

bool CReferenceLayers::DeleteLine(const std::string& name, int32_t index)
{
    std::vector<Layer> next = Layers();
    Layer* layer = FindIn(next, name);
    if (!layer || index < 0 || index >= layer->height || layer->height < 2) return false;
    *layer = Without(*layer, false, index);
    return Commit(std::move(next));
}

bool CReferenceLayers::Resize(const std::string& name, int32_t width, int32_t height, int32_t anchor)
{
    std::vector<Layer> next = Layers();
    Layer* layer = FindIn(next, name);
    if (!layer || !ValidSize(width, height) || anchor < 0 || anchor > 8) return false;
    // The remainder gives the horizontal third and the quotient the vertical one: anchor 5 has 5 %
    // 3 = 2, the right side, and 5 / 3 = 1, the middle.
    const int32_t dx = Shift(anchor % 3, layer->width, width), dy = Shift(anchor / 3, layer->height, height);
    *layer = Moved(*layer, width, height, dx, dy);
    return Commit(std::move(next));
}

bool CReferenceLayers::Rename(const std::string& from, const std::string& to)
{
    std::vector<Layer> next = Layers();
    Layer* layer = FindIn(next, from);
    // Renaming a layer to its present name is refused too, as the search finds the layer itself.
    if (!layer || FindIn(next, to)) return false;
    layer->name = to;
    return Commit(std::move(next));
}

bool CReferenceLayers::Add(const std::string& name, int32_t width, int32_t height)
{
    std::vector<Layer> next = Layers();
    if (FindIn(next, name) || !ValidSize(width, height)) return false;
    next.push_back(Layer{name, width, height, std::vector<CMapCell>(size_t(width) * size_t(height))});
    return Commit(std::move(next));
}

bool CReferenceLayers::Undo()
{
    if (!CanUndo()) return false;
    // The state left behind stays stored for Redo until a Commit drops it.
    --m_cursor;
    return true;
}

bool CReferenceLayers::Redo()
{
    if (!CanRedo()) return false;
    ++m_cursor;
    return true;
}
