/*
 * Checks the 2D side of sdm_cPixelsDx: which surface format and memory it ends up with, how clears
 * and copies turn float coordinates into pixels, and what it logs when a call fails. The fixture
 * creates a device before each test, because a buffer can't get a surface without one. Failures
 * are provoked through sdm_cTestSeams, whose switches are static and not tied to one buffer, so
 * loops that set them also reset them. Log checks compare the whole text, so the log file is
 * deleted before each logged case. Pixel checks write numbered or raw pixels, run one operation
 * and read the raw pixels back.
 */
#include "display/pixels_dx.h"
#include "tests/display/display_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <limits>
#include <memory>

namespace {

class PixelsTest : public DisplayTest
{
protected:
    // The base fixture is set up first, then the device. Without a device setGeometry() fails, as
    // the "no device" case below shows.
    void SetUp() override
    {
        DisplayTest::SetUp();
        CreateDevice();
    }
    // Returns a buffer without 3D that already has a surface. It uses EXPECT because a gtest
    // ASSERT can't be used in a function that returns a value: if setGeometry() fails, the test is
    // marked as failed but the caller still gets the buffer. Without logged the log path is null,
    // so a test's own log holds only what its logged buffers wrote.
    std::unique_ptr<sdm_cPixelsDx> Buffer(unsigned w, unsigned h, unsigned bits, bool logged = false)
    {
        auto p = std::make_unique<sdm_cPixelsDx>(false, logged ? LogPath().c_str() : nullptr, false);
        EXPECT_TRUE(p->setGeometry(w, h, bits));
        return p;
    }
};

TEST_F(PixelsTest, FormatsTheirFallbacksAndPlacement)
{
    struct Case
    {
        unsigned bits;
        // Red mask identifying the format to refuse. With 0 the first choice stays available:
        // 5-6-5 in 16 bits, R8-G8-B8 in 32 bits.
        std::uint32_t refusedRedMask;
        unsigned red, green, blue; // bit counts
        unsigned white, sample;    // makePixel(255,255,255), makePixel(0x80,0x40,0x20)
        const char* warning;       // expected in the log, or null
    };
    // The sample (0x80, 0x40, 0x20) shows where each component lands. In 5-6-5 it is 16<<11 |
    // 16<<5 | 4 = 0x8204; in 5-5-5 green loses a bit and red moves down, 16<<10 | 8<<5 | 4 =
    // 0x4104. In 32 bits the fallback swaps red and blue, so 0x804020 becomes 0x204080. White
    // can't reveal that swap, which is why both pixels are checked.
    const Case cases[] = {
        {16, 0, 5, 6, 5, 0xFFFF, 0x8204, nullptr},
        {16, 0xF800, 5, 5, 5, 0x7FFF, 0x4104,
         "WARNING : sdm_cPixelsDx::createDirectDrawSurface() : Can't create surface in 16 bits with format "
         "5-6-5...Trying 5-5-5...\n"},
        {32, 0, 8, 8, 8, 0xFFFFFF, 0x804020, nullptr},
        {32, 0x00FF0000, 8, 8, 8, 0xFFFFFF, 0x204080,
         "WARNING : sdm_cPixelsDx::createDirectDrawSurface() : Can't create surface in 32 bits with format "
         "R8-G8-B8...Trying B8-G8-R8...\n"},
    };
    for (const Case& c : cases) {
        // Reset comes before RefuseFormat, so a format refused in the previous case is available
        // again.
        sdm_cTestSeams::Reset();
        sdm_cTestSeams::RefuseFormat(c.refusedRedMask);
        std::remove(LogPath().c_str());
        auto p = Buffer(3, 2, c.bits, true);
        EXPECT_EQ(p->getBitsPerPixel(), c.bits);
        EXPECT_EQ(p->getRedBits(), c.red);
        EXPECT_EQ(p->getGreenBits(), c.green);
        EXPECT_EQ(p->getBlueBits(), c.blue);
        EXPECT_EQ(p->makePixel(255, 255, 255), c.white) << c.bits << " " << c.refusedRedMask;
        EXPECT_EQ(p->makePixel(0x80, 0x40, 0x20), c.sample) << c.bits << " " << c.refusedRedMask;
        EXPECT_EQ(p->makePixel(0x180, 0, 0), p->makePixel(0x80, 0, 0)) << "only the low 8 bits of a component count";
        // The pitch is in bytes and may include padding, so only a lower bound holds: 6 bytes for
        // three 16-bit pixels, 12 for three 32-bit ones.
        EXPECT_GE(p->getPitch(), 3 * c.bits / 8);
        EXPECT_EQ(p->getPitchInPixels(), p->getPitch() / (c.bits / 8));
        EXPECT_EQ(LogText(), c.warning ? c.warning : "");
    }
}

TEST_F(PixelsTest, BufferWithoutSurfaceReportsZeros)
{
    // A default-constructed buffer has had no setGeometry() call. Its getters must answer 0 and
    // its clears must return false instead of touching the null surface.
    sdm_cPixelsDx p;
    EXPECT_EQ(p.getWidth(), 0u);
    EXPECT_EQ(p.getHeight(), 0u);
    EXPECT_EQ(p.getBitsPerPixel(), 0u);
    EXPECT_EQ(p.getPitch(), 0u);
    EXPECT_EQ(p.getPitchInPixels(), 0u);
    EXPECT_FALSE(p.clear(0, 0, 0));
    // getMessage() gives the last message even though this buffer was given no log file.
    EXPECT_STREQ(p.getMessage(), "ERROR : sdm_cPixelsDx::clear() : m_pddSurface is NULL Ptr\n");
    EXPECT_FALSE(p.clear(0, 0, 1, 1, 0, 0, 0));
}

TEST_F(PixelsTest, SetGeometryFailuresWriteTheirLines)
{
    struct Case
    {
        const char* what;
        unsigned bits;
        std::vector<std::uint32_t> refused;
        bool device;
        std::string log;
    };
    const std::string only = "ERROR : sdm_cPixelsDx::createDirectDrawSurface() : Only 16 and 32 bits mode are supported\n";
    const std::string noDevice =
        "ERROR : sdm_cPixelsDx::createDirectDrawSurface() : No sdm_cDisplayDx initialized...Can't get DirectDraw object\n";
    // A single attempt in 16 bits: the warning when 5-6-5 is refused, then the error when 5-5-5 is
    // refused too. The case expects this pair twice, once for each kind of memory.
    const std::string both16 =
        "WARNING : sdm_cPixelsDx::createDirectDrawSurface() : Can't create surface in 16 bits with format 5-6-5...Trying "
        "5-5-5...\nERROR : sdm_cPixelsDx::createDirectDrawSurface() : Can't create surface in 16 bits with format "
        "5-5-5...\n";
    const std::string line = "sdm_cPixelsDx::setGeometry() : createDirectDrawSurface() returned false\n";
    const Case cases[] = {
        // Each failure is tried again in system memory before the buffer gives up.
        {"24 bits", 24, {}, true, only + only + line},
        {"8 bits", 8, {}, true, only + only + line},
        {"no device", 32, {}, false, noDevice + noDevice + line},
        {"both 16-bit formats refused", 16, {0xF800, 0x7C00}, true, both16 + both16 + line},
    };
    for (const Case& c : cases) {
        sdm_cTestSeams::Reset();
        // 0xF800 is the red mask of 5-6-5 and 0x7C00 that of 5-5-5. Refusing both leaves 16 bits
        // without a usable format in either memory.
        for (std::uint32_t m : c.refused) sdm_cTestSeams::RefuseFormat(m);
        if (!c.device) sdm_cDevice::Release();
        std::remove(LogPath().c_str());
        sdm_cPixelsDx p(false, LogPath().c_str(), false);
        EXPECT_FALSE(p.setGeometry(4, 4, c.bits)) << c.what;
        EXPECT_EQ(LogText(), c.log) << c.what;
        EXPECT_EQ(p.m_pddSurface, nullptr);
        // The system memory attempt failed as well, so the buffer must not go on reporting system
        // memory.
        EXPECT_FALSE(p.isSystemMemory()) << c.what;
        // Puts back the device released above, which the following cases need.
        if (!c.device) CreateDevice();
    }
}

TEST_F(PixelsTest, VideoMemoryShortageFallsBackToSystemMemoryForGood)
{
    sdm_cPixelsDx p;
    // In 32 bits each memory is tried with R8-G8-B8, then B8-G8-R8. Two failures use up video
    // memory, and the third creation, the first in system memory, succeeds.
    sdm_cTestSeams::Fail(sdm_eSeam::CreateSurface, 2); // both formats in video memory
    ASSERT_TRUE(p.setGeometry(4, 4, 32));
    EXPECT_TRUE(p.isSystemMemory());
    EXPECT_EQ(p.m_pddSurface->Desc().caps[0] & SDM_DDSCAPS_SYSTEMMEMORY, SDM_DDSCAPS_SYSTEMMEMORY);
    EXPECT_EQ(p.getRedBits(), 8u);
    // No failure is pending any more, so video memory would work here; the buffer still has to
    // keep its earlier choice.
    ASSERT_TRUE(p.setGeometry(8, 8, 32));
    EXPECT_TRUE(p.isSystemMemory()) << "a buffer that fell back stays in system memory";
}

// A failed setGeometry() must not leave the old geometry behind. If it did, asking for that
// geometry again would look like no change and return true with no surface.
TEST_F(PixelsTest, AFailedResizeLeavesNoSurfaceAndTheNextSetUpMakesOne)
{
    struct Geometry
    {
        unsigned width, height, bits;
    };
    struct Case
    {
        const char* what;
        Geometry before, failed;
    };
    const Case cases[] = {
        {"larger", {4, 4, 32}, {8, 8, 32}},
        {"other depth", {4, 4, 32}, {4, 4, 16}},
        {"one column more", {4, 3, 16}, {5, 3, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = Buffer(c.before.width, c.before.height, c.before.bits);
        sdm_cTestSeams::Fail(sdm_eSeam::CreateSurface); // every format, in either memory
        EXPECT_FALSE(p->setGeometry(c.failed.width, c.failed.height, c.failed.bits));
        // Lets surfaces be created again before the checks and the retry below.
        sdm_cTestSeams::Reset();
        // The old surface is gone, and the buffer says so.
        EXPECT_EQ(p->m_pddSurface, nullptr);
        EXPECT_EQ(p->getWidth(), 0u);
        EXPECT_EQ(p->getHeight(), 0u);
        EXPECT_EQ(p->getBitsPerPixel(), 0u);
        EXPECT_EQ(p->getPitch(), 0u);
        EXPECT_EQ(p->makePixel(0x80, 0x40, 0x20), sdm_cPixelsDx().makePixel(0x80, 0x40, 0x20))
            << "no surface, no format: components are placed as before any surface";
        // Set back to its old geometry, it really makes a surface of it.
        ASSERT_TRUE(p->setGeometry(c.before.width, c.before.height, c.before.bits));
        ASSERT_NE(p->m_pddSurface, nullptr);
        EXPECT_EQ(p->getWidth(), c.before.width);
        EXPECT_EQ(p->getHeight(), c.before.height);
        EXPECT_EQ(p->getBitsPerPixel(), c.before.bits);
        // White is 0xFFFF in 16 bits because no format is refused here, so the buffer gets 5-6-5;
        // 5-5-5 would give 0x7FFF.
        EXPECT_EQ(p->makePixel(255, 255, 255), c.before.bits == 32 ? 0xFFFFFFu : 0xFFFFu);
        EXPECT_TRUE(p->clear(1, 1, 1));
        // The bottom right pixel proves that the new surface really reaches the full old width and
        // height.
        EXPECT_EQ(RawPixel(*p, c.before.width - 1, c.before.height - 1), p->makePixel(255, 255, 255));
        EXPECT_TRUE(p->setGeometry(c.failed.width, c.failed.height, c.failed.bits)) << "and the failed one, now";
        EXPECT_EQ(p->getWidth(), c.failed.width);
    }
    // A fresh buffer reports 0x0 at 0 bits, the very geometry requested here. A plain comparison
    // with the current geometry would wrongly count as success, so the absence of a surface has to
    // be checked too.
    sdm_cPixelsDx fresh;
    EXPECT_FALSE(fresh.setGeometry(0, 0, 0)) << "the geometry of a buffer without surface is not one it has";
    EXPECT_EQ(fresh.m_pddSurface, nullptr);
}

TEST_F(PixelsTest, SameGeometryKeepsThePixels)
{
    auto p = Buffer(4, 3, 16);
    NumberPixels(*p);
    const auto before = RawPixels(*p);
    // Kept only to compare addresses: an unchanged geometry must keep the same surface object, not
    // make an equal one.
    sdm_cSurface* surface = p->m_pddSurface.get();
    EXPECT_TRUE(p->setGeometry(4, 3, 16));
    EXPECT_EQ(p->m_pddSurface.get(), surface);
    EXPECT_EQ(RawPixels(*p), before);
    EXPECT_TRUE(p->setGeometry(4, 3, 32));
    EXPECT_EQ(p->getBitsPerPixel(), 32u);
}

TEST_F(PixelsTest, ClearFillsWithTruncatedComponents)
{
    struct Case
    {
        unsigned bits;
        float r, g, b;
        std::uint32_t pixel;
    };
    // Each component is multiplied by 255 and cut to an integer: 0.999 gives 254.745, so 0xFE, and
    // 0.004 gives 1.02, so 1. Above 1.0 the value wraps instead of saturating: 2.0 gives 510 =
    // 0x1FE, of which 0xFE is kept.
    const Case cases[] = {
        {32, 1.0f, 0.5f, 0.0f, 0xFF7F00}, // 127.5 truncates to 127
        {32, 0.999f, 0.0f, 0.004f, 0xFE0001},
        {16, 1.0f, 1.0f, 1.0f, 0xFFFF},
        {16, 0.0f, 0.0f, 1.0f, 0x001F},
        {32, 2.0f, 0.0f, 0.0f, 0xFE0000}, // 510: only the low 8 bits count
    };
    for (const Case& c : cases) {
        auto p = Buffer(3, 2, c.bits);
        EXPECT_TRUE(p->clear(c.r, c.g, c.b));
        for (std::uint32_t v : RawPixels(*p)) EXPECT_EQ(v, c.pixel) << c.r << "," << c.g << "," << c.b;
    }
}

// Unlike copy(), the rectangle clear does not clip: a rectangle that sticks out is skipped as a
// whole. It still returns true, so the result alone doesn't tell whether pixels were filled.
TEST_F(PixelsTest, ClearRectangleFillsOnlyRectanglesInside)
{
    struct Case
    {
        const char* what;
        float x, y, w, h;
        std::vector<std::uint32_t> row0; // first row of a 5x2 buffer after the clear
        std::vector<std::uint32_t> row1;
    };
    // Both corners are truncated, not the size. For "truncated corners" the left edge 1.9 becomes
    // 1 and the right edge 1.9 + 1.6 = 3.5 becomes 3, so columns 1 and 2 are filled.
    const Case cases[] = {
        {"inside", 1, 0, 2, 1, {0, 7, 7, 0, 0}, {0, 0, 0, 0, 0}},
        {"truncated corners", 1.9f, 0.5f, 1.6f, 1.0f, {0, 7, 7, 0, 0}, {0, 0, 0, 0, 0}},
        {"whole buffer", 0, 0, 5, 2, {7, 7, 7, 7, 7}, {7, 7, 7, 7, 7}},
        {"partly outside right", 3, 0, 3, 1, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {"partly outside top", 0, -1, 2, 2, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {"empty", 2, 1, 0, 0, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        auto p = Buffer(5, 2, 32);
        p->clear(0, 0, 0);
        // The small amount added to 7/255 keeps float rounding from landing just under 7, which
        // truncation would turn into 6.
        EXPECT_TRUE(p->clear(c.x, c.y, c.w, c.h, 0, 0, 7.0f / 255.0f + 0.0001f)) << c.what;
        std::vector<std::uint32_t> want = c.row0;
        want.insert(want.end(), c.row1.begin(), c.row1.end());
        EXPECT_EQ(RawPixels(*p), want) << c.what;
    }
}

// A destination row of 10 pixels (cleared to 0) after a copy from a numbered 8-pixel source row.
struct CopyCase
{
    const char* what;
    // x and w place the destination, srcX and srcW select the source. Vertically the tests copy
    // one whole row.
    float x, w, srcX, srcW;
    std::vector<std::uint32_t> row;
};

// The destination is clipped to the buffer and the source is cut in proportion; then the corners
// are rounded and the rest is stretched. Rectangles that end up empty or outside draw nothing and
// still return true.
TEST_F(PixelsTest, CopyClipsAndScalesInFloatingPoint)
{
    // "zoom x2 with left clip" traced: 3 of the 8 destination columns are cut, which removes 3 * 4
    // / 8 = 1.5 source columns. The left source edge 1.5 rounds to 2, so values 3 and 4 are spread
    // over 5 pixels as 3 3 4 4 4. Sampling is at pixel centres: at half size, pixel 0 reads source
    // position 0.5 * 2 = 1, which holds value 2.
    const CopyCase cases[] = {
        {"1:1", 2, 8, 0, 8, {0, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"left clip takes the source's right part", -4, 8, 0, 8, {5, 6, 7, 8, 0, 0, 0, 0, 0, 0}},
        {"right clip scales the source width", 6, 8, 0, 8, {0, 0, 0, 0, 0, 0, 1, 2, 3, 4}},
        {"zoom x2 doubles pixels", 1, 8, 0, 4, {0, 1, 1, 2, 2, 3, 3, 4, 4, 0}},
        {"zoom x2 with left clip", -3, 8, 0, 4, {3, 3, 4, 4, 4, 0, 0, 0, 0, 0}},
        {"half size takes every other pixel", 0, 4, 0, 8, {2, 4, 6, 8, 0, 0, 0, 0, 0, 0}},
        {"corners round to nearest", 0.5f, 3, 1.5f, 3, {0, 3, 4, 5, 0, 0, 0, 0, 0, 0}},
        {"below a half truncates", 0.4f, 3, 1.4f, 3, {2, 3, 4, 0, 0, 0, 0, 0, 0, 0}},
        {"zero width draws nothing", 2, 0, 0, 8, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"at the right edge draws nothing", 10, 4, 0, 4, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"ending at the left edge draws nothing", -8, 8, 0, 8, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (unsigned bits : {16u, 32u})
        for (const CopyCase& c : cases) {
            auto src = Buffer(8, 1, bits);
            NumberPixels(*src);
            auto dst = Buffer(10, 1, bits);
            dst->clear(0, 0, 0);
            EXPECT_TRUE(dst->copy(src.get(), c.x, 0, c.w, 1, c.srcX, 0, c.srcW, 1)) << c.what;
            EXPECT_EQ(RawPixels(*dst), c.row) << c.what << " at " << bits << " bits";
        }
}

TEST_F(PixelsTest, MirroredCopyTruncatesAndReversesTheClippedSource)
{
    // With a mirror flag, corners are cut down: 0.7 to 3.7 becomes 0 to 3, and 1.9 to 4.9 becomes
    // 1 to 4, so values 2 3 4 arrive reversed. Clipping ignores the mirror: with x = -4 the right
    // half 5 to 8 is kept and then reversed. Mirroring first would have left 4 3 2 1 visible.
    const CopyCase cases[] = {
        {"mirrored 1:1", 1, 8, 0, 8, {0, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {"corners truncate instead of rounding", 0.7f, 3, 1.9f, 3, {4, 3, 2, 0, 0, 0, 0, 0, 0, 0}},
        {"left clip, then mirror", -4, 8, 0, 8, {8, 7, 6, 5, 0, 0, 0, 0, 0, 0}},
        {"zoomed and mirrored", 0, 8, 0, 4, {4, 4, 3, 3, 2, 2, 1, 1, 0, 0}},
    };
    for (const CopyCase& c : cases) {
        auto src = Buffer(8, 1, 32);
        NumberPixels(*src);
        auto dst = Buffer(10, 1, 32);
        dst->clear(0, 0, 0);
        EXPECT_TRUE(dst->copy(src.get(), c.x, 0, c.w, 1, c.srcX, 0, c.srcW, 1, true, false)) << c.what;
        EXPECT_EQ(RawPixels(*dst), c.row) << c.what;
    }
    // Neither flag: exactly the rounding copy.
    auto src = Buffer(8, 1, 32);
    NumberPixels(*src);
    auto dst = Buffer(10, 1, 32);
    dst->clear(0, 0, 0);
    EXPECT_TRUE(dst->copy(src.get(), 0.5f, 0, 3, 1, 1.5f, 0, 3, 1, false, false));
    EXPECT_EQ(RawPixels(*dst), (std::vector<std::uint32_t>{0, 3, 4, 5, 0, 0, 0, 0, 0, 0}));
}

TEST_F(PixelsTest, MirroredRowsOfAnyWidthAndDepth)
{
    for (unsigned bits : {16u, 32u})
        for (unsigned width : {1u, 3u, 4u, 8u, 11u, 19u}) {
            auto src = Buffer(width, 2, bits);
            NumberPixels(*src);
            auto dst = Buffer(width, 2, bits);
            const float w = static_cast<float>(width);
            EXPECT_TRUE(dst->copy(src.get(), 0, 0, w, 2, 0, 0, w, 2, true, false));
            for (unsigned y = 0; y < 2; ++y)
                for (unsigned x = 0; x < width; ++x)
                    ASSERT_EQ(RawPixel(*dst, x, y), RawPixel(*src, width - 1 - x, y)) << bits << " bits, " << width;
        }
}

TEST_F(PixelsTest, MirrorUpDownAndBoth)
{
    struct Case
    {
        bool mirrorX, mirrorY;
        std::vector<std::uint32_t> pixels; // 2x2 destination
    };
    // The source is 1 2 over 3 4, so mirrorX swaps the columns and mirrorY the rows.
    const Case cases[] = {
        {false, true, {3, 4, 1, 2}},
        {true, false, {2, 1, 4, 3}},
        {true, true, {4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        auto src = Buffer(2, 2, 32);
        NumberPixels(*src);
        auto dst = Buffer(2, 2, 32);
        EXPECT_TRUE(dst->copy(src.get(), 0, 0, 2, 2, 0, 0, 2, 2, c.mirrorX, c.mirrorY));
        EXPECT_EQ(RawPixels(*dst), c.pixels) << c.mirrorX << c.mirrorY;
    }
}

// The key belongs to the source buffer; the destination keeps its old pixel wherever the source
// matches.
TEST_F(PixelsTest, ColourKeySkipsMatchingSourcePixels)
{
    struct Case
    {
        const char* what;
        unsigned bits;
        float kr, kg, kb;
        std::vector<std::uint32_t> source;
        std::vector<std::uint32_t> result; // destination filled with 9 before
    };
    // The key is a 24-bit R8-G8-B8 value compared with the raw source pixel, without conversion to
    // the surface format. So blue 5 matches the 16-bit pixel 5, while the red key 0xFF0000 matches
    // no 16-bit pixel, not even full red 0xF800. The key isn't cut to 16 bits either, or it would
    // become 0 and skip the black pixels.
    const Case cases[] = {
        {"black key, 32 bits", 32, 0, 0, 0, {0, 5, 0, 7}, {9, 5, 9, 7}},
        {"black key, 16 bits", 16, 0, 0, 0, {0, 5, 0, 7}, {9, 5, 9, 7}},
        {"red key matches R8-G8-B8 red", 32, 1, 0, 0, {0xFF0000, 5, 0xFF0001, 0}, {9, 5, 0xFF0001, 0}},
        {"key compared as stored", 16, 0, 0, 5.0f / 255.0f + 0.0001f, {5, 6, 5, 6}, {9, 6, 9, 6}},
        {"a key beyond 16 bits keys nothing in 16 bits", 16, 1, 0, 0, {0, 0xF800, 5, 0}, {0, 0xF800, 5, 0}},
    };
    for (const Case& c : cases) {
        auto src = Buffer(4, 1, c.bits);
        for (unsigned x = 0; x < 4; ++x) SetRawPixel(*src, x, 0, c.source[x]);
        src->setColorKey(c.kr, c.kg, c.kb);
        EXPECT_TRUE(src->isColorKeyOn());
        auto dst = Buffer(4, 1, c.bits);
        for (unsigned x = 0; x < 4; ++x) SetRawPixel(*dst, x, 0, 9);
        EXPECT_TRUE(dst->copy(src.get(), 0, 0, 4, 1, 0, 0, 4, 1)) << c.what;
        EXPECT_EQ(RawPixels(*dst), c.result) << c.what;
        // Keyed zoomed and mirrored copies skip the same pixels.
        for (unsigned x = 0; x < 4; ++x) SetRawPixel(*dst, x, 0, 9);
        EXPECT_TRUE(dst->copy(src.get(), 0, 0, 4, 1, 0, 0, 4, 1, true, false)) << c.what;
        // The background is 9 everywhere, so a mirrored keyed copy must be exactly the plain
        // result read backwards.
        EXPECT_EQ(RawPixels(*dst), std::vector<std::uint32_t>(c.result.rbegin(), c.result.rend())) << c.what;

        src->removeColorKey();
        EXPECT_FALSE(src->isColorKeyOn());
        EXPECT_EQ(src->getColorKey(), 0u);
        EXPECT_TRUE(dst->copy(src.get(), 0, 0, 4, 1, 0, 0, 4, 1));
        EXPECT_EQ(RawPixels(*dst), c.source) << c.what << " without key";
    }
}

TEST_F(PixelsTest, SetColorKeyTruncatesEachComponent)
{
    sdm_cPixelsDx p;
    p.setColorKey(0.5f, 1.0f, 0.1f);
    // 127.5 and 25.5 are cut to 127 and 25. The key can be set on a buffer that has no surface
    // yet.
    EXPECT_EQ(p.getColorKey(), (127u << 16) | (255u << 8) | 25u);
}

TEST_F(PixelsTest, AssignmentCopiesTheTopLeftWithoutResizing)
{
    auto big = Buffer(3, 3, 32);
    NumberPixels(*big);
    auto small = Buffer(2, 2, 32);
    NumberPixels(*small);

    auto target = Buffer(2, 2, 32);
    // operator= yields a success flag, and the target keeps its own size: from the 3x3 source 1 to
    // 9 only the top left 2x2 part, 1 2 and 4 5, arrives.
    EXPECT_TRUE(*target = *big);
    EXPECT_EQ(target->getWidth(), 2u);
    EXPECT_EQ(RawPixels(*target), (std::vector<std::uint32_t>{1, 2, 4, 5}));

    auto wide = Buffer(3, 3, 32);
    wide->clear(0, 0, 1.0f / 255.0f + 0.0001f);
    EXPECT_TRUE(*wide = *small);
    // The pixels beyond the 2x2 source keep the 1 they were cleared to.
    EXPECT_EQ(RawPixels(*wide), (std::vector<std::uint32_t>{1, 2, 1, 3, 4, 1, 1, 1, 1}));
}

TEST_F(PixelsTest, CopyBetweenFormatsConvertsColours)
{
    auto src = Buffer(3, 1, 16);
    SetRawPixel(*src, 0, 0, src->makePixel(255, 255, 255));
    SetRawPixel(*src, 1, 0, src->makePixel(255, 0, 0));
    SetRawPixel(*src, 2, 0, src->makePixel(0, 0, 0));
    auto dst = Buffer(3, 1, 32);
    EXPECT_TRUE(dst->copy(src.get(), 0, 0, 3, 1, 0, 0, 3, 1));
    // Full 5-bit and 6-bit components must widen to 255; a bare shift would give white as
    // 0xF8FCF8.
    EXPECT_EQ(RawPixels(*dst), (std::vector<std::uint32_t>{0xFFFFFF, 0xFF0000, 0}));
}

TEST_F(PixelsTest, CopyOntoItselfReadsTheOriginalPixels)
{
    auto p = Buffer(6, 1, 32);
    NumberPixels(*p);
    // Source and destination overlap, shifted by one. Copying in place from left to right would
    // spread the first pixel over the whole row.
    EXPECT_TRUE(p->copy(p.get(), 1, 0, 5, 1, 0, 0, 5, 1));
    EXPECT_EQ(RawPixels(*p), (std::vector<std::uint32_t>{1, 1, 2, 3, 4, 5}));
}

// The destination reports the errors, so it alone has a log. Each failing copy must leave its
// pixels as they were.
TEST_F(PixelsTest, CopyFailuresWriteTheirLinesAndLeaveTheDestination)
{
    auto dst = Buffer(4, 1, 32, true);
    NumberPixels(*dst);
    const auto before = RawPixels(*dst);
    auto src = Buffer(4, 1, 32);
    sdm_cPixelsDx empty;
    struct Case
    {
        const char* what;
        std::function<bool()> run;
        const char* line;
    };
    const char* blit = "ERROR : sdm_cPixelsDx::copy() : Can't blit src pixels to dst pixels.\n";
    // A source rectangle is not clipped as the destination is: columns 2 to 6 of a 4-pixel source,
    // or a start at -2, make the whole copy fail.
    const Case cases[] = {
        {"null source", [&] { return dst->copy(nullptr, 0, 0, 4, 1, 0, 0, 4, 1); },
         "ERROR : sdm_cPixelsDx::copy() : Can't convert pixels to pixelsDx\n"},
        {"source without surface", [&] { return dst->copy(&empty, 0, 0, 4, 1, 0, 0, 4, 1); },
         "sdm_cPixelsDx::copy() : m_pddSurface is NULL Ptr\n"},
        {"source rectangle outside the source", [&] { return dst->copy(src.get(), 0, 0, 4, 1, 2, 0, 4, 1); }, blit},
        {"negative source rectangle", [&] { return dst->copy(src.get(), 0, 0, 4, 1, -2, 0, 4, 1); }, blit},
        {"locked source", [&] {
             src->drawBegin();
             const bool r = dst->copy(src.get(), 0, 0, 4, 1, 0, 0, 4, 1);
             // The lock must end before the lambda returns, because later cases use the same
             // source; for the same reason the lost surface is restored below.
             src->drawEnd();
             return r;
         },
         blit},
        {"lost source", [&] {
             src->m_pddSurface->Lose();
             const bool r = dst->copy(src.get(), 0, 0, 4, 1, 0, 0, 4, 1);
             src->m_pddSurface->Restore();
             return r;
         },
         blit},
    };
    for (const Case& c : cases) {
        std::remove(LogPath().c_str());
        EXPECT_FALSE(c.run()) << c.what;
        EXPECT_EQ(LogText(), c.line) << c.what;
        EXPECT_EQ(RawPixels(*dst), before) << c.what;
    }
    std::remove(LogPath().c_str());
    EXPECT_FALSE(*dst = empty);
    // The assignment goes through copy(), so the inner message comes first and the operator adds
    // its own.
    EXPECT_EQ(LogText(), "sdm_cPixelsDx::copy() : m_pddSurface is NULL Ptr\n"
                         "ERROR : sdm_cPixelsDx::operator =() : Can't copy pixels.\n");
    sdm_cPixelsDx noSurface;
    EXPECT_FALSE(noSurface.copy(src.get(), 0, 0, 1, 1, 0, 0, 1, 1));
    EXPECT_STREQ(noSurface.getMessage(), "sdm_cPixelsDx::copy() : m_pddSurface is NULL Ptr\n");
}

TEST_F(PixelsTest, HugeAndNonFiniteCoordinatesAreHandled)
{
    auto src = Buffer(4, 4, 32);
    auto dst = Buffer(4, 4, 32);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Whatever they return, none of these may write outside the buffers.
    dst->copy(src.get(), -1e30f, 0, 2e30f, 4, 0, 0, 4, 4);
    dst->copy(src.get(), nan, nan, nan, nan, nan, nan, nan, nan);
    dst->copy(src.get(), 0, 0, inf, inf, 0, 0, 4, 4);
    dst->copy(src.get(), 0, 0, 4, 4, 0, 0, 1e30f, 1e30f, true, true);
    // A rectangle that isn't inside the buffer counts as nothing to fill, so the clear must still
    // report success.
    EXPECT_TRUE(dst->clear(-inf, nan, inf, 1e30f, 0, 0, 0));
    EXPECT_TRUE(dst->clear(nan, nan, nan));
}

} // namespace
