/*
 * Checks the arithmetic behind a scaled pixel copy, with no device or buffer involved. A request
 * is clipped to the target and turned into two edge rectangles, and each destination pixel is then
 * matched to one source pixel. The tests share no state and walk tables of cases, so a new case is
 * one more row.
 */
#include "display/copy_geometry.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

// A rectangle's edges (left, top, right, bottom), which the test framework compares and prints.
std::array<std::int32_t, 4> Edges(const sdm_sRect& r) { return {r.left, r.top, r.right, r.bottom}; }

TEST(CopyGeometry, ClipsTheRequestToTheTargetAndRoundsItToPixels)
{
    // Target of 10 x 8 pixels throughout.
    struct Case
    {
        const char* what;
        sdm_sCopyRequest request;
        // True adds a half before truncating, so 1.5 gives 2 and 2.4 gives 2; false truncates at
        // once, so 1.5 gives 1.
        bool round;
        sdm_sRect dst, src;
    };
    // The eight request numbers are x, y, width and height in the target, then the same four in
    // the source. In "cut on every side" a target pixel spans two source pixels, so the 5 columns
    // lost on each side take 10 source columns, leaving 10 to 30, and the 4 rows take 8, leaving 8
    // to 24.
    const Case cases[] = {
        {"inside, unscaled", {2, 3, 4, 2, 1, 1, 4, 2}, true, {2, 3, 6, 5}, {1, 1, 5, 3}},
        {"whole target", {0, 0, 10, 8, 0, 0, 10, 8}, true, {0, 0, 10, 8}, {0, 0, 10, 8}},
        // Half of a zoomed-in copy hangs off each side: the source loses the same half.
        {"cut on the left", {-2, 0, 4, 2, 0, 0, 8, 4}, true, {0, 0, 2, 2}, {4, 0, 8, 4}},
        {"cut at the top", {0, -2, 2, 4, 0, 0, 4, 8}, true, {0, 0, 2, 2}, {0, 4, 4, 8}},
        {"cut on the right", {8, 0, 4, 2, 0, 0, 2, 2}, true, {8, 0, 10, 2}, {0, 0, 1, 2}},
        {"cut at the bottom", {0, 6, 2, 4, 0, 0, 2, 2}, true, {0, 6, 2, 8}, {0, 0, 2, 1}},
        {"cut on every side", {-5, -4, 20, 16, 0, 0, 40, 32}, true, {0, 0, 10, 8}, {10, 8, 30, 24}},
        {"zoomed in by 4", {1, 1, 8, 4, 3, 2, 2, 1}, true, {1, 1, 9, 5}, {3, 2, 5, 3}},
        {"zoomed out by 4", {1, 1, 2, 1, 4, 0, 8, 4}, true, {1, 1, 3, 2}, {4, 0, 12, 4}},
        // Each edge goes to the nearest pixel, rounding halves up.
        {"edges rounded", {1.5f, 2.4f, 2.6f, 1.2f, 0.5f, 0.49f, 3.0f, 2.0f}, true, {2, 2, 4, 4}, {1, 0, 4, 2}},
        // Mirrored copies truncate the same edges.
        {"mirrored, edges truncated", {1.5f, 2.4f, 2.6f, 1.2f, 0.5f, 0.49f, 3.0f, 2.0f}, false, {1, 2, 4, 3}, {0, 0, 3, 2}},
        // Truncation goes toward zero, not down: a source edge at -0.7 lands on 0.
        {"toward zero", {0, 0, 2, 2, -1.2f, -0.3f, 2, 2}, true, {0, 0, 2, 2}, {0, 0, 1, 2}},
        // Not checked against the source: a transfer refuses what reaches outside it.
        {"source outside", {0, 0, 2, 2, 50, -9, 2, 2}, true, {0, 0, 2, 2}, {50, -8, 52, -6}},
    };
    for (const Case& c : cases) {
        sdm_sCopyRects rects;
        ASSERT_TRUE(sdm_ClipCopy(c.request, 10, 8, c.round, rects)) << c.what;
        EXPECT_EQ(Edges(c.dst), Edges(rects.dst)) << c.what;
        EXPECT_EQ(Edges(c.src), Edges(rects.src)) << c.what;
    }
}

TEST(CopyGeometry, RefusesRequestsThatDrawNothing)
{
    struct Case
    {
        const char* what;
        sdm_sCopyRequest request;
    };
    // Touching is not overlapping: the target's columns run from 0 to 9, so a copy that starts at
    // 10, or ends at 0, draws nothing.
    const Case cases[] = {
        {"right of the target", {10, 0, 4, 4, 0, 0, 4, 4}},
        {"below the target", {0, 8, 4, 4, 0, 0, 4, 4}},
        {"left of the target", {-4, 0, 4, 4, 0, 0, 4, 4}},
        {"above the target", {0, -4, 4, 4, 0, 0, 4, 4}},
        {"no width", {1, 1, 0, 4, 0, 0, 4, 4}},
        {"no height", {1, 1, 4, 0, 0, 0, 4, 4}},
    };
    for (const Case& c : cases)
        for (bool round : {true, false}) {
            // A recognisable value in both rectangles shows that a refusal writes nothing to them.
            const sdm_sRect untouched{-1, -2, -3, -4};
            sdm_sCopyRects rects{untouched, untouched};
            EXPECT_FALSE(sdm_ClipCopy(c.request, 10, 8, round, rects)) << c.what << " round " << round;
            EXPECT_EQ(Edges(untouched), Edges(rects.dst)) << c.what;
            EXPECT_EQ(Edges(untouched), Edges(rects.src)) << c.what;
        }
}

TEST(CopyGeometry, RectanglesInsideABuffer)
{
    struct Case
    {
        sdm_sRect rect;
        bool inside;
    };
    // Right and bottom are exclusive, so 10 and 8 still fit. An empty rectangle such as 3, 2, 3, 2
    // counts as inside, an inverted one does not.
    const Case cases[] = {
        {{0, 0, 10, 8}, true},   {{3, 2, 3, 2}, true},   {{9, 7, 10, 8}, true},  {{-1, 0, 4, 4}, false},
        {{0, -1, 4, 4}, false},  {{0, 0, 11, 8}, false}, {{0, 0, 10, 9}, false}, {{5, 0, 4, 4}, false},
        {{0, 5, 4, 4}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.inside, sdm_RectInside(c.rect, 10, 8)) << testing::PrintToString(Edges(c.rect));
}

TEST(CopyGeometry, EachDestinationPixelShowsTheSourcePixelUnderItsCentre)
{
    struct Case
    {
        const char* what;
        std::uint32_t first, n, m;
        bool mirror;
        std::vector<std::uint32_t> map;
    };
    // Unmirrored, destination pixel i takes source pixel first + (2i + 1) * n / (2m), rounded
    // down. For 3 onto 2 that is 3/4 = 0 and 9/4 = 2, so source pixel 1 is skipped.
    const Case cases[] = {
        {"unscaled", 5, 3, 3, false, {5, 6, 7}},
        {"zoomed in by 2", 0, 2, 4, false, {0, 0, 1, 1}},
        {"zoomed out by 2", 0, 4, 2, false, {1, 3}},
        {"zoomed out by 4", 8, 8, 2, false, {10, 14}},
        {"3 onto 2", 0, 3, 2, false, {0, 2}},
        {"2 onto 3", 0, 2, 3, false, {0, 1, 1}},
        // A centre exactly on a boundary takes the later pixel.
        {"exact half", 0, 2, 1, false, {1}},
        {"mirrored", 4, 3, 3, true, {6, 5, 4}},
        {"mirrored, zoomed in by 2", 0, 2, 4, true, {1, 1, 0, 0}},
        {"nothing to map", 0, 4, 0, false, {}},
    };
    for (const Case& c : cases) {
        // Six stale entries, more than any case yields, show that the map is resized as well as
        // filled.
        std::vector<std::uint32_t> map{99, 99, 99, 99, 99, 99};
        sdm_MapSourcePixels(map, c.first, c.n, c.m, c.mirror);
        EXPECT_EQ(c.map, map) << c.what;
        // The single-pixel function must agree with the map; its result does not include first,
        // which is added here.
        for (std::uint32_t i = 0; i < c.m; ++i)
            EXPECT_EQ(c.map[i], c.first + sdm_SourceIndex(i, c.n, c.m, c.mirror)) << c.what << " pixel " << i;
    }
}

} // namespace
