/*
 * Checks direct access to a surface's memory through drawBegin, which locks it, and drawEnd, which
 * unlocks it. The fixture prepares one small 16-bit surface, and the tests cover addressing by
 * pitch, recovery of a lost surface and the refusals with their log lines. Calls have to come in
 * pairs, and the cases of a table share one surface, so each case must leave it unlocked for the
 * next.
 */
#include "display/pixels_dx.h"
#include "display/surface.h"
#include "tests/display/display_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

class LockTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        CreateDevice();
        pixels = std::make_unique<sdm_cPixelsDx>(false, LogPath().c_str(), false);
        ASSERT_TRUE(pixels->setGeometry(5, 3, 16));
    }
    std::unique_ptr<sdm_cPixelsDx> pixels;
};

TEST_F(LockTest, DirectAccessUsesThePitch)
{
    auto* p = static_cast<std::uint8_t*>(pixels->drawBegin());
    ASSERT_NE(p, nullptr);
    // The pitch counts bytes, so the row offset is added to a byte pointer before the cast to
    // 16-bit pixels. Row 2, column 4 is the last pixel of the 5 x 3 surface, where a wrong row
    // length would show.
    reinterpret_cast<std::uint16_t*>(p + 2 * pixels->getPitch())[4] = 0x1234;
    EXPECT_TRUE(pixels->drawEnd());
    EXPECT_EQ(RawPixel(*pixels, 4, 2), 0x1234u);
    // A successful lock and unlock writes nothing to the log.
    EXPECT_EQ(LogText(), "");
}

TEST_F(LockTest, LostSurfaceIsRestoredOnce)
{
    struct Case
    {
        const char* what;
        std::function<void()> lose;
    };
    const Case cases[] = {
        {"surface lost", [&] { pixels->m_pddSurface->Lose(); }},
        {"display mode changed", [] { sdm_cSurface::LoseAll(); }},
    };
    for (const Case& c : cases) {
        std::remove(LogPath().c_str());
        c.lose();
        EXPECT_TRUE(pixels->m_pddSurface->IsLost());
        // A fill on a lost surface still reports success and leaves the surface lost, so the
        // return value of clear says nothing about the surface's state.
        EXPECT_TRUE(pixels->clear(0, 0, 0)) << "the fill is not checked";
        EXPECT_TRUE(pixels->m_pddSurface->IsLost()) << "only drawBegin restores";
        void* p = pixels->drawBegin();
        // After the restore drawBegin returns the surface's own memory, not a copy of it.
        EXPECT_EQ(p, pixels->m_pddSurface->Bits()) << c.what;
        EXPECT_EQ(LogText(), "\n\tWARNING : sdm_cPixelsDx::lockSurface() : Surface perdue...[Restitution de la surface]\n"
                             "\t\tSurface restituee...[LOCKINK SURFACE]\n")
            << c.what;
        EXPECT_TRUE(pixels->drawEnd());
        EXPECT_FALSE(pixels->m_pddSurface->IsLost());
    }
}

TEST_F(LockTest, FailuresWriteTheirLines)
{
    struct Case
    {
        const char* what;
        std::function<bool()> run; // true when the call failed as it should
        const char* log;
    };
    // No geometry is set, so this object has no surface to lock or unlock.
    sdm_cPixelsDx empty(false, LogPath().c_str(), false);
    // A refused drawEnd leaves the surface locked: in "unlock refused" the single armed failure is
    // used up by the first drawEnd and the second one succeeds. "second drawBegin" also ends with
    // a drawEnd, so that its first lock does not outlive the case.
    const Case cases[] = {
        {"drawBegin without surface", [&] { return empty.drawBegin() == nullptr; },
         "ERROR : sdm_cPixelsDx::lockSurface() : lpSurface is a NULL ptr.\n"},
        {"drawEnd without surface", [&] { return !empty.drawEnd(); },
         "ERROR : sdm_cPixelsDx::unlockSurface() : lpSurface is a NULL ptr.\n"},
        {"drawEnd without drawBegin", [&] { return !pixels->drawEnd(); },
         "\n\tERROR...sdm_cPixelsDx::unlockSurface() : Can't unlock surface.\n"},
        {"lock refused", [&] {
             sdm_cTestSeams::Fail(sdm_eSeam::LockSurface, 1);
             return pixels->drawBegin() == nullptr;
         },
         "\tERROR...sdm_cPixelsDx::lockSurface() : Impossible de locker la surface.\n"},
        {"second drawBegin", [&] {
             const bool first = pixels->drawBegin() != nullptr;
             const bool second = pixels->drawBegin() == nullptr;
             pixels->drawEnd();
             return first && second;
         },
         "\tERROR...sdm_cPixelsDx::lockSurface() : Impossible de locker la surface.\n"},
        {"unlock refused", [&] {
             pixels->drawBegin();
             sdm_cTestSeams::Fail(sdm_eSeam::UnlockSurface, 1);
             const bool failed = !pixels->drawEnd();
             return failed && pixels->drawEnd();
         },
         "\n\tERROR...sdm_cPixelsDx::unlockSurface() : Can't unlock surface.\n"},
    };
    for (const Case& c : cases) {
        std::remove(LogPath().c_str());
        EXPECT_TRUE(c.run()) << c.what;
        // The comparison is exact, so the calls in a case that succeed must add no text of their
        // own.
        EXPECT_EQ(LogText(), c.log) << c.what;
    }
}

} // namespace
