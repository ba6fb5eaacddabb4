/*
 * Packs rectangles into one bin by tracking the space still free as a list of rectangles that may
 * overlap one another. An insertion picks the best fitting entry, takes its top left corner, cuts
 * the new rectangle out of every entry it meets and then drops redundant entries. Because entries
 * overlap, cutting only the chosen one would let later rectangles land on used space.
 */
#include "animexport/max_rects_bin.h"

#include <algorithm>
#include <climits>

namespace {

// Shared edges count as inside, so two equal rectangles contain each other.
bool Contains(const CMaxRectsBin::Rect& outer, const CMaxRectsBin::Rect& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// Strict comparisons: rectangles that merely touch, such as x 0 with width 10 and x 10, do not
// overlap.
bool Overlaps(const CMaxRectsBin::Rect& a, const CMaxRectsBin::Rect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

} // namespace

CMaxRectsBin::CMaxRectsBin(int32_t width, int32_t height) : m_free{{0, 0, width, height}} {}

bool CMaxRectsBin::Insert(int32_t width, int32_t height, Rect* placed)
{
    int32_t bestShort = INT32_MAX, bestLong = INT32_MAX;
    const Rect* best = nullptr;
    for (const Rect& free : m_free) {
        if (free.width < width || free.height < height) continue;
        const int32_t leftX = free.width - width, leftY = free.height - height;
        const int32_t shortSide = std::min(leftX, leftY), longSide = std::max(leftX, leftY);
        // For a 30 x 20 rectangle, a free 40 x 50 leaves 10 and 30, and a free 32 x 60 leaves 2
        // and 40; the second wins with 2. The longer leftover only breaks ties, and on a full tie
        // the earlier entry stays.
        if (shortSide < bestShort || (shortSide == bestShort && longSide < bestLong)) {
            bestShort = shortSide;
            bestLong = longSide;
            best = &free;
        }
    }
    if (!best) return false;
    *placed = {best->x, best->y, width, height};
    // Split replaces the list that best points into, so best must not be used from here on.
    Split(*placed);
    Prune();
    return true;
}

// Every free rectangle the new one overlaps is replaced by the (up to four) parts of it around the
// new one.
void CMaxRectsBin::Split(const Rect& used)
{
    std::vector<Rect> next;
    next.reserve(m_free.size() + 4);
    for (const Rect& free : m_free) {
        if (!Overlaps(free, used)) {
            next.push_back(free);
            continue;
        }
        // Each part keeps the full height or width of the free rectangle, so parts overlap at
        // corners. Placing 30 x 20 at the corner of an empty 100 x 100 bin leaves 70 x 100 at (30,
        // 0) and 100 x 80 at (0, 20).
        if (used.x > free.x) next.push_back({free.x, free.y, used.x - free.x, free.height});
        if (used.x + used.width < free.x + free.width)
            next.push_back({used.x + used.width, free.y, free.x + free.width - used.x - used.width, free.height});
        if (used.y > free.y) next.push_back({free.x, free.y, free.width, used.y - free.y});
        if (used.y + used.height < free.y + free.height)
            next.push_back({free.x, used.y + used.height, free.width, free.y + free.height - used.y - used.height});
    }
    m_free.swap(next);
}

// Free rectangles inside others are dropped: they offer no place the larger one does not.
void CMaxRectsBin::Prune()
{
    for (size_t i = 0; i < m_free.size(); ++i) {
        for (size_t j = i + 1; j < m_free.size(); ++j) {
            if (Contains(m_free[j], m_free[i])) {
                m_free.erase(m_free.begin() + std::ptrdiff_t(i));
                // At i = 0 this wraps around, and the loop's ++i brings it back to 0, so the entry
                // that moved into the gap is examined next.
                --i;
                break;
            }
            if (Contains(m_free[i], m_free[j])) {
                m_free.erase(m_free.begin() + std::ptrdiff_t(j));
                --j;
            }
        }
    }
}
