#include "animexport/atlas_packer.h"

#include "animexport/max_rects_bin.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// The bin a page's padded boxes go into: each box is a frame and the padding before it, and the
// page adds the padding after the last box.
constexpr int32_t kBinSide = CAtlasPacker::kMaxSide - CAtlasPacker::kPadding;
// Page widths tried for one page at most: each try packs the page anew.
constexpr size_t kMaxWidthsTried = 40;

CAtlasPacker::Size Padded(const CAtlasPacker::Size& frame)
{
    return {frame.width + CAtlasPacker::kPadding, frame.height + CAtlasPacker::kPadding};
}

// Widths worth trying for boxes of total area area: multiples of the boxes' own widths (frames of a
// few sizes fill rows of them exactly) and a spread around the square's side; at most
// kMaxWidthsTried of them, evenly picked.
std::vector<int32_t> CandidateWidths(const std::vector<CAtlasPacker::Size>& boxes)
{
    double area = 0;
    int32_t widest = 1;
    std::set<int32_t> widths;
    for (const CAtlasPacker::Size& box : boxes) {
        area += double(box.width) * box.height;
        widest = std::max(widest, box.width);
        widths.insert(box.width);
    }
    const double side = std::sqrt(area);
    const int32_t most = std::min<int32_t>(kBinSide, int32_t(side * 2.5) + widest);
    std::set<int32_t> candidates{widest, std::min(kBinSide, std::max(widest, int32_t(side)))};
    for (int32_t width : widths)
        for (int32_t k = 1; int64_t(k) * width <= most && k <= 64; ++k)
            if (k * width >= widest) candidates.insert(k * width);
    for (double f = 0.8; f <= 2.0; f += 0.1) candidates.insert(std::clamp(int32_t(side * f), widest, kBinSide));
    std::vector<int32_t> all(candidates.begin(), candidates.end());
    if (all.size() <= kMaxWidthsTried) return all;
    std::vector<int32_t> picked;
    for (size_t i = 0; i < kMaxWidthsTried; ++i) picked.push_back(all[i * (all.size() - 1) / (kMaxWidthsTried - 1)]);
    return picked;
}

} // namespace

bool CAtlasPacker::Pack(const std::vector<Size>& frames, std::string* error)
{
    m_placements.assign(frames.size(), Placement{});
    m_pages.clear();
    // Pages are first filled in the order given; each is then packed tightly on its own.
    std::vector<std::vector<size_t>> pages;
    std::vector<CMaxRectsBin::Rect> firstFit(frames.size());
    CMaxRectsBin bin(kBinSide, kBinSide);
    for (size_t i = 0; i < frames.size(); ++i) {
        const Size box = Padded(frames[i]);
        if (frames[i].width < 1 || frames[i].height < 1 || box.width > kBinSide || box.height > kBinSide) {
            *error = "A frame of " + std::to_string(frames[i].width) + " x " + std::to_string(frames[i].height) +
                     " pixels does not fit an atlas of at most " + std::to_string(kMaxSide) + " pixels a side";
            return false;
        }
        if (pages.empty() || !bin.Insert(box.width, box.height, &firstFit[i])) {
            bin = CMaxRectsBin(kBinSide, kBinSide);
            bin.Insert(box.width, box.height, &firstFit[i]);
            pages.emplace_back();
        }
        pages.back().push_back(i);
    }
    for (size_t p = 0; p < pages.size(); ++p) {
        if (PackPage(frames, pages[p], int32_t(p))) continue;
        // No tighter packing held them all: the first one stays.
        Size used{};
        for (size_t i : pages[p]) {
            m_placements[i] = {int32_t(p), firstFit[i].x + kPadding, firstFit[i].y + kPadding};
            used.width = std::max(used.width, firstFit[i].x + firstFit[i].width + kPadding);
            used.height = std::max(used.height, firstFit[i].y + firstFit[i].height + kPadding);
        }
        m_pages.push_back(used);
    }
    return true;
}

bool CAtlasPacker::PackPage(const std::vector<Size>& frames, const std::vector<size_t>& members, int32_t page)
{
    std::vector<size_t> order = members;
    // Largest first: the big frames find room while there is most of it.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int32_t sa = std::max(frames[a].width, frames[a].height), sb = std::max(frames[b].width, frames[b].height);
        if (sa != sb) return sa > sb;
        return int64_t(frames[a].width) * frames[a].height > int64_t(frames[b].width) * frames[b].height;
    });
    std::vector<Size> boxes;
    for (size_t i : order) boxes.push_back(Padded(frames[i]));

    int64_t bestArea = INT64_MAX;
    Size bestPage{};
    std::vector<CMaxRectsBin::Rect> best, placed(order.size());
    for (int32_t width : CandidateWidths(boxes)) {
        CMaxRectsBin bin(width, kBinSide);
        Size used{};
        bool all = true;
        for (size_t k = 0; k < order.size() && all; ++k) {
            all = bin.Insert(boxes[k].width, boxes[k].height, &placed[k]);
            used.width = std::max(used.width, placed[k].x + placed[k].width + kPadding);
            used.height = std::max(used.height, placed[k].y + placed[k].height + kPadding);
        }
        const int64_t area = int64_t(used.width) * used.height;
        // Of two equal areas the squarer page is kept: viewers and engines handle it better.
        if (!all || area > bestArea ||
            (area == bestArea && std::abs(used.width - used.height) >= std::abs(bestPage.width - bestPage.height)))
            continue;
        bestArea = area;
        bestPage = used;
        best = placed;
    }
    if (best.empty()) return false;
    for (size_t k = 0; k < order.size(); ++k) m_placements[order[k]] = {page, best[k].x + kPadding, best[k].y + kPadding};
    m_pages.push_back(bestPage);
    return true;
}
