/*
 * Checks the 3D side of sdm_cPixelsDx: lines, flat triangles and Gouraud triangles are queued by
 * the add methods and drawn by flush(), which empties the queues. Drawing needs a buffer created
 * with 3D, which also gets a z-buffer; without the 3D device each queue call fails and logs its
 * own line. The tests cover queue limits, failures during setup and flush, and which pixels,
 * colours and depths the primitives produce. Failures come from the sdm_cTestSeams switches, and
 * logs are compared whole, so the log is deleted before a new expectation.
 */
#include "display/display_dx.h"
#include "display/offscreen_host_window.h"
#include "display/pixels_dx.h"
#include "tests/display/display_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <cmath>
#include <limits>
#include <memory>

namespace {

class PrimitivesTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        CreateDevice();
    }
    // The true passed to the constructor asks for 3D. The clear gives a black background and also
    // resets the z-buffer to the far value, so the first primitives of a test aren't hidden by old
    // depths.
    std::unique_ptr<sdm_cPixelsDx> Buffer3D(unsigned w, unsigned h, unsigned bits = 32)
    {
        auto p = std::make_unique<sdm_cPixelsDx>(true, LogPath().c_str(), false);
        EXPECT_TRUE(p->setGeometry(w, h, bits));
        p->clear(0, 0, 0);
        return p;
    }
    // Expects a 32-bit R8-G8-B8 pixel; any index other than 0 or 1 reads blue.
    static unsigned Channel(std::uint32_t v, int which) // 0 red, 1 green, 2 blue
    {
        return which == 0 ? (v >> 16) & 0xFF : which == 1 ? (v >> 8) & 0xFF : v & 0xFF;
    }
};

TEST_F(PrimitivesTest, WithoutThreeDEveryQueueFailsWithItsDeviceLine)
{
    // This buffer has a valid surface but didn't ask for 3D, so the missing device is the only
    // reason for the failures.
    sdm_cPixelsDx p(false, LogPath().c_str(), false);
    ASSERT_TRUE(p.setGeometry(8, 8, 32));
    struct Case
    {
        std::function<bool()> run;
        const char* line;
    };
    const Case cases[] = {
        {[&] { return p.addLine(0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1); },
         "ERROR : sdm_cPixelsDx::addLine() : m_pd3dDevice is NULL Ptr\n"},
        {[&] { return p.addFPoly3(0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1); },
         "ERROR : sdm_cPixelsDx::addFPoly3() : m_pd3dDevice is NULL Ptr\n"},
        {[&] { return p.addGPoly3(0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1); },
         "ERROR : sdm_cPixelsDx::addGPoly3() : m_pd3dDevice is NULL Ptr\n"},
        {[&] { return p.flush(); }, "ERROR : sdm_cPixelsDx::flush() : m_pd3dDevice is NULL Ptr\n"},
    };
    for (const Case& c : cases) {
        std::remove(LogPath().c_str());
        EXPECT_FALSE(c.run());
        EXPECT_EQ(LogText(), c.line);
    }
}

TEST_F(PrimitivesTest, QueuesHoldFiftyThousandOfEachKind)
{
    auto p = Buffer3D(16, 16);
    ASSERT_NE(p->m_pd3dDevice, nullptr);
    struct Case
    {
        const char* what;
        std::function<bool()> add;
        std::function<unsigned()> count;
        const char* full;
    };
    const Case cases[] = {
        {"lines", [&] { return p->addLine(0, 0, 0.5f, 3, 0, 0.5f, 1, 0, 0, 1, 0, 0); }, [&] { return p->getNbLines(); },
         "ERROR : sdm_cPixelsDx::addLine() : Can't add more than 50000 lines\n"},
        {"flat triangles", [&] { return p->addFPoly3(0, 0, 0.5f, 3, 0, 0.5f, 0, 3, 0.5f, 0, 1, 0); },
         [&] { return p->getNbFPoly3(); }, "ERROR : sdm_cPixelsDx::addFPoly3() : Can't add more than 50000 triangles\n"},
        {"Gouraud triangles", [&] { return p->addGPoly3(0, 0, 0.5f, 3, 0, 0.5f, 0, 3, 0.5f, 1, 0, 0, 0, 1, 0, 0, 0, 1); },
         [&] { return p->getNbGPoly3(); }, "ERROR : sdm_cPixelsDx::addGPoly3() : Can't add more than 50000 triangles\n"},
    };
    for (const Case& c : cases) {
        std::remove(LogPath().c_str());
        // The queues are filled in turn without a flush between them, so each has its own limit of
        // 50000 and a full one doesn't block the others.
        for (unsigned i = 0; i < 50000; ++i) ASSERT_TRUE(c.add()) << c.what << " " << i;
        EXPECT_FALSE(c.add()) << c.what << ": the 50001st";
        EXPECT_EQ(LogText(), c.full) << c.what;
        // The refused primitive must not be counted, so the count stays at the limit.
        EXPECT_EQ(c.count(), 50000u);
    }
    EXPECT_TRUE(p->flush());
    EXPECT_EQ(p->getNbLines() + p->getNbFPoly3() + p->getNbGPoly3(), 0u) << "flush empties the queues";
    EXPECT_TRUE(p->flush()) << "empty queues: an empty scene";
}

TEST_F(PrimitivesTest, SetNbMaxPrimitives)
{
    sdm_cPixelsDx p(false, LogPath().c_str(), false);
    EXPECT_TRUE(p.setNbMaxPrimitives(0, 0, 0));
    EXPECT_TRUE(p.setNbMaxPrimitives(3, 0, 2));
    // Makes one allocation fail, so the call has to report it instead of going on with part of its
    // queues.
    sdm_cTestSeams::Fail(sdm_eSeam::AllocateObject, 1);
    EXPECT_FALSE(p.setNbMaxPrimitives(3, 4, 5));
    EXPECT_EQ(LogText(), "sdm_cPixelsDx::setNbMaxPrimitives() : Can't setNbMaxPrimitives()\n");
    // Comes after the log check, so whatever this call logs doesn't matter to the test.
    EXPECT_FALSE(p.setNbMaxPrimitives(0xFFFFFFFFu, 1, 1)) << "an absurd capacity is refused";
}

// 3D setup runs inside setGeometry(), after the buffer's own surface exists. A failure there is
// logged but not returned: setGeometry() still succeeds and the buffer works in 2D.
TEST_F(PrimitivesTest, ThreeDSetUpFailuresKeepTheSurfaceUsable)
{
    struct Case
    {
        sdm_eSeam seam;
        // How many calls succeed before the failing one. CreateSurface skips 1, since the first
        // creation is the buffer's own surface and the second is the z-buffer.
        int skip;
        std::string line;
        const char* code; // error-code line from the current display, or null
    };
    const Case cases[] = {
        {sdm_eSeam::Query3D, 0, "ERROR : sdm_cPixelsDx::create3DCaps() : Can't get m_pd3d", "ErrorCode = DDERR_UNSUPPORTED\n"},
        {sdm_eSeam::NoZBufferFormat, 0, "ERROR : sdm_cPixelsDx::create3DCaps() : No valid zbuffer format found\n", nullptr},
        {sdm_eSeam::CreateSurface, 1, "ERROR : sdm_cPixelsDx::create3DCaps() : Can't create zbuffer surface\n",
         "ErrorCode = DDERR_OUTOFVIDEOMEMORY\n"},
        {sdm_eSeam::AttachZBuffer, 0, "ERROR : sdm_cPixelsDx::create3DCaps() : Can't attach zbuffer surface to surface\n",
         "ErrorCode = DDERR_INVALIDCAPS\n"},
        {sdm_eSeam::Create3DDevice, 0, "ERROR : sdm_cPixelsDx::create3DCaps() : Can't Create hardware Device\n",
         "ErrorCode = DDERR_NOZBUFFERHW\n"},
        {sdm_eSeam::SetViewport, 0, "ERROR : sdm_cPixelsDx::create3DCaps() : Can't SetViewport\n",
         "ErrorCode = DDERR_INVALIDPARAMS\n"},
    };
    // The error-code line is written by the current display, into the display's own log.
    const std::string displayLog = m_dir.Path("display.log");
    // Declared before the display, so it is destroyed after it and outlives the display attached
    // to it.
    sdm_cOffscreenHostWindow window(sdm_sRect{0, 0, 16, 16});
    sdm_cDisplayDx display(2, nullptr, false);
    ASSERT_TRUE(display.attach(&window));
    display.setLogFile(displayLog.c_str());
    for (const Case& c : cases) {
        std::remove(LogPath().c_str());
        std::remove(displayLog.c_str());
        sdm_cTestSeams::Reset();
        // Surfaces come from the display's device; the buffer's own creation comes first.
        sdm_cTestSeams::Fail(c.seam, 1, c.skip);
        sdm_cPixelsDx p(true, LogPath().c_str(), false);
        EXPECT_TRUE(p.setGeometry(8, 8, 32)) << c.line;
        // The step that failed logs its own line first, then createDirectDrawSurface() adds the
        // general one.
        EXPECT_EQ(LogText(), c.line + "ERROR : sdm_cPixelsDx::createDirectDrawSurface() : Can't create 3D Caps\n");
        EXPECT_EQ(ReadWholeFile(displayLog), c.code ? c.code : "") << c.line;
        EXPECT_TRUE(p.clear(1, 1, 1)) << "the surface stays usable";
        EXPECT_EQ(RawPixel(p, 7, 7), 0xFFFFFFu);
        // The viewport is set after the device has been created, so here the device exists and the
        // check below, which expects addLine() to fail for lack of one, doesn't apply.
        if (c.seam == sdm_eSeam::SetViewport) {
            EXPECT_NE(p.m_pd3dDevice, nullptr) << "what was made before the failure stays";
            continue;
        }
        std::remove(LogPath().c_str());
        EXPECT_FALSE(p.addLine(0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1));
        EXPECT_EQ(LogText(), "ERROR : sdm_cPixelsDx::addLine() : m_pd3dDevice is NULL Ptr\n");
    }
}

TEST_F(PrimitivesTest, FlushFailures)
{
    auto p = Buffer3D(8, 8);
    std::remove(LogPath().c_str());
    // BeginScene fails before anything is drawn, so the queued line must survive for a later
    // flush.
    sdm_cTestSeams::Fail(sdm_eSeam::BeginScene, 1);
    p->addLine(0, 0, 0.5f, 4, 0, 0.5f, 1, 1, 1, 1, 1, 1);
    EXPECT_FALSE(p->flush());
    EXPECT_EQ(LogText(), "ERROR : sdm_cPixelsDx::flush() : BeginScene returned an error.\n");
    EXPECT_EQ(p->getNbLines(), 1u) << "nothing drawn, nothing emptied";

    std::remove(LogPath().c_str());
    // With the line left over from above, each of the three queues now holds one primitive.
    // flush() draws lines, then flat triangles, then Gouraud triangles, one draw call per queue
    // here, so skipping one call makes the flat triangles fail.
    p->addFPoly3(0, 0, 0.5f, 4, 0, 0.5f, 0, 4, 0.5f, 1, 1, 1);
    p->addGPoly3(0, 0, 0.5f, 4, 0, 0.5f, 0, 4, 0.5f, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    sdm_cTestSeams::Fail(sdm_eSeam::DrawPrimitive, 1, 1); // the lines draw, the flat triangles fail
    EXPECT_FALSE(p->flush());
    EXPECT_EQ(LogText(), "sdm_cPixelsDx::flush() : DrawPrimitive() returned an error\n");
    EXPECT_EQ(p->getNbLines(), 0u);
    EXPECT_EQ(p->getNbFPoly3(), 0u) << "the failing queue is emptied";
    EXPECT_EQ(p->getNbGPoly3(), 1u) << "the queues after it are left";
    // The single failure is used up, so this flush draws the Gouraud triangle that was left
    // waiting.
    EXPECT_TRUE(p->flush());
    EXPECT_EQ(p->getNbGPoly3(), 0u);
}

TEST_F(PrimitivesTest, FlatTrianglesFillEachPixelOnceAcrossASharedEdge)
{
    auto p = Buffer3D(8, 8);
    // Two triangles make the square (1,1)-(6,6); pixels are sampled at integer positions.
    ASSERT_TRUE(p->addFPoly3(1, 1, 0.5f, 6, 1, 0.5f, 1, 6, 0.5f, 1, 0, 0));
    ASSERT_TRUE(p->addFPoly3(6, 1, 0.5f, 6, 6, 0.5f, 1, 6, 0.5f, 0, 0, 1));
    ASSERT_TRUE(p->flush());
    const std::uint32_t red = 0xFF0000, blue = 0x0000FF;
    int covered = 0;
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 8; ++x) {
            const std::uint32_t v = RawPixel(*p, x, y);
            const bool inside = x >= 1 && x < 6 && y >= 1 && y < 6; // top-left rule: right and bottom edges out
            EXPECT_EQ(v != 0, inside) << x << "," << y;
            if (inside) {
                // Pixels on the shared diagonal, such as (3,4), may take either colour but must
                // not stay empty.
                EXPECT_TRUE(v == red || v == blue) << x << "," << y;
            }
            covered += inside;
        }
    // Columns 1 to 5 by rows 1 to 5, so 5 * 5 = 25 pixels.
    EXPECT_EQ(covered, 25);
    EXPECT_EQ(RawPixel(*p, 1, 1), red);
    EXPECT_EQ(RawPixel(*p, 5, 5), blue);
}

TEST_F(PrimitivesTest, GouraudTrianglesInterpolateVertexColours)
{
    for (unsigned bits : {32u, 16u}) {
        auto p = Buffer3D(32, 32, bits);
        // Red sits at (0,0), green at (30,0) and blue at (0,30), so a pixel's colour follows from
        // its position: at (10,10) each corner weighs one third, 255 / 3 = 85, and at (29,0) red
        // has 1/30 left, about 8.
        ASSERT_TRUE(p->addGPoly3(0, 0, 0.5f, 30, 0, 0.5f, 0, 30, 0.5f, 1, 0, 0, 0, 1, 0, 0, 0, 1));
        ASSERT_TRUE(p->flush());
        auto near = [&](unsigned x, unsigned y, unsigned r, unsigned g, unsigned b) {
            const std::uint32_t v = RawPixel(*p, x, y);
            const unsigned tolerance = bits == 16 ? 9 : 2;
            const unsigned want[3] = {r, g, b};
            const std::uint32_t wantPixel = p->makePixel(r, g, b);
            for (int c = 0; c < 3; ++c) {
                const unsigned got = bits == 32 ? Channel(v, c) : 0;
                if (bits == 32) {
                    EXPECT_NEAR(got, want[c], tolerance) << x << "," << y << " channel " << c;
                }
            }
            if (bits == 16) {
                // The shifts read the pixel as 5-6-5, and the differences are counted in steps of
                // those short fields, at most 3 over all three together.
                const int dr = int((v >> 11) & 31) - int((wantPixel >> 11) & 31);
                const int dg = int((v >> 5) & 63) - int((wantPixel >> 5) & 63);
                const int db = int(v & 31) - int(wantPixel & 31);
                EXPECT_LE(std::abs(dr) + std::abs(dg) + std::abs(db), 3) << x << "," << y;
            }
        };
        near(0, 0, 255, 0, 0);
        near(29, 0, 8, 247, 0);
        near(0, 29, 8, 0, 247);
        near(10, 10, 85, 85, 85);
        near(15, 0, 127, 127, 0);
        // The slanted edge is x + y = 30, and 20 + 20 lies beyond it.
        EXPECT_EQ(RawPixel(*p, 20, 20), 0u) << "outside the triangle";
    }
}

TEST_F(PrimitivesTest, LinesInterpolateAndLeaveOutTheLastPixel)
{
    auto p = Buffer3D(8, 4);
    ASSERT_TRUE(p->addLine(0, 1, 0.5f, 4, 1, 0.5f, 1, 0, 0, 0, 0, 1));
    ASSERT_TRUE(p->addLine(6, 0, 0.5f, 6, 3, 0.5f, 0, 1, 0, 0, 1, 0));
    ASSERT_TRUE(p->flush());
    EXPECT_EQ(RawPixel(*p, 0, 1), 0xFF0000u);
    EXPECT_EQ(RawPixel(*p, 2, 1), 0x800080u) << "halfway between red and blue";
    // Three quarters of the way to blue: 0.75 * 255 = 191.25, which is 0xBF.
    EXPECT_EQ(RawPixel(*p, 3, 1) & 0xFF, 0xBFu);
    EXPECT_EQ(RawPixel(*p, 4, 1), 0u) << "the last pixel is left out";
    for (unsigned y = 0; y < 3; ++y) EXPECT_EQ(RawPixel(*p, 6, y), 0x00FF00u);
    EXPECT_EQ(RawPixel(*p, 6, 3), 0u);
}

TEST_F(PrimitivesTest, DepthTestAgainstTheClearedZBuffer)
{
    auto p = Buffer3D(8, 8);
    // Covers the whole buffer at one depth and flushes at once, so each call is tested against the
    // depths left by the calls before it.
    auto square = [&](float z, float r, float g, float b) {
        p->addFPoly3(0, 0, z, 8, 0, z, 0, 8, z, r, g, b);
        p->addFPoly3(8, 0, z, 8, 8, z, 0, 8, z, r, g, b);
        ASSERT_TRUE(p->flush());
    };
    square(0.2f, 1, 0, 0);
    square(0.8f, 0, 0, 1);
    EXPECT_EQ(RawPixel(*p, 3, 3), 0xFF0000u) << "the farther square is hidden";
    square(0.2f, 0, 1, 0);
    EXPECT_EQ(RawPixel(*p, 3, 3), 0x00FF00u) << "equal depth passes";
    ASSERT_TRUE(p->clear(0, 0, 0));
    square(0.99f, 0, 0, 1);
    EXPECT_EQ(RawPixel(*p, 3, 3), 0x0000FFu) << "clear resets the depths to the far value";
    // A rectangle clear resets only that area of the z-buffer.
    ASSERT_TRUE(p->clear(0, 0, 2, 2, 0, 0, 0));
    // 0.995 is farther than the 0.99 already stored, so white shows only where the rectangle clear
    // reset the depth: at (1,1) but not at (3,3).
    square(0.995f, 1, 1, 1);
    EXPECT_EQ(RawPixel(*p, 1, 1), 0xFFFFFFu);
    EXPECT_EQ(RawPixel(*p, 3, 3), 0x0000FFu);
}

TEST_F(PrimitivesTest, PrimitivesOutsideTheBufferAreClipped)
{
    auto p = Buffer3D(4, 4);
    // flush() draws lines before triangles, so this triangle is drawn over the lines, and only
    // their nearer depth of 0.1 keeps them visible.
    ASSERT_TRUE(p->addFPoly3(-100, -100, 0.5f, 200, -100, 0.5f, -100, 200, 0.5f, 1, 1, 1));
    ASSERT_TRUE(p->addLine(-50, 2, 0.1f, 50, 2, 0.1f, 1, 0, 0, 1, 0, 0)); // nearer: the triangle stays behind it
    ASSERT_TRUE(p->addFPoly3(1e30f, 0, 0.5f, -1e30f, 5, 0.5f, 0, std::numeric_limits<float>::quiet_NaN(), 0.5f, 1, 1, 1));
    ASSERT_TRUE(p->addLine(-1e30f, 1, 0.1f, 1e30f, 1, 0.1f, 0, 1, 0, 0, 1, 0)); // drawn in no time
    ASSERT_TRUE(p->addLine(0, 0, 0.1f, std::numeric_limits<float>::infinity(), 0, 0.1f, 0, 0, 1, 0, 0, 1));
    ASSERT_TRUE(p->flush());
    // White at the start of the line to infinity: that line was accepted by addLine() but left no
    // blue here.
    EXPECT_EQ(RawPixel(*p, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(RawPixel(*p, 3, 2), 0xFF0000u);
    EXPECT_EQ(RawPixel(*p, 0, 1) & 0xFF00, 0xFF00u);
    EXPECT_EQ(RawPixel(*p, 3, 1) & 0xFF00, 0xFF00u);
}

} // namespace
