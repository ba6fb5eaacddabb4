/*
 * Exercises a chain of pixel blocks from creation through flipping, both in the full-screen style
 * and in windowed mode, where a flip copies the back block onto the primary one. The fixture
 * creates a device and hands out chains whose blocks hold distinct values, so a pixel read from
 * block 0 tells which block is in front. Failures are provoked through sdm_cTestSeams and checked
 * against the text in the log file. The log and the seams are shared state: the log is deleted
 * just before a checked call, and the table loops reset the seams for each case.
 */
#include "display/display_dx.h"
#include "display/flipping_pixels_dx.h"
#include "display/offscreen_host_window.h"
#include "tests/display/display_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

class FlippingTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        // A device has to exist before setGeometry runs, because a chain takes its DirectDraw
        // object from it; the "no device" case shows the refusal.
        CreateDevice();
    }
    // A full-screen style chain (not windowed) of n blocks of 4x4 pixels, block i filled with i + 1.
    std::unique_ptr<sdm_cFlippingPixelsDx> Chain(unsigned n)
    {
        auto chain = std::make_unique<sdm_cFlippingPixelsDx>(nullptr, LogPath().c_str());
        EXPECT_TRUE(chain->setGeometry(n, 4, 4, 32));
        // The value goes into the blue channel, which is the low byte of a 32-bit pixel, so the
        // raw pixel equals i + 1. The small addition keeps float error from dropping a value by
        // one: for i = 0, (1/255 + 0.0001) * 255 is about 1.03, which gives 1 whether it is
        // truncated or rounded.
        for (unsigned i = 0; i < n; ++i) chain->getBlock(i)->clear(0, 0, (i + 1) / 255.0f + 0.0001f);
        return chain;
    }
    // Block 0 is the primary block, so its pixel is what the screen would show. With the fills
    // made by Chain the result is the index of the front block plus one.
    static unsigned Shown(const sdm_cFlippingPixelsDx& chain) { return RawPixel(*chain.getBlock(0), 1, 1); }
};

TEST_F(FlippingTest, BackBlockAndFrontIndexArithmetic)
{
    struct Case
    {
        unsigned blocks;
        std::vector<unsigned> backs;  // getBackPixels before each flip, as a block index
        std::vector<unsigned> fronts; // getFront after each flip
    };
    // Index 0 is the front only until the first flip; after that the index cycles through 1 to
    // blocks - 1. With 4 blocks the fronts run 1, 2, 3 and then 1 again, and with 2 blocks the
    // front stays at 1.
    const Case cases[] = {
        {2, {1, 1, 1, 1}, {1, 1, 1, 1}},
        {3, {1, 2, 1, 2}, {1, 2, 1, 2}},
        {4, {1, 2, 3, 1}, {1, 2, 3, 1}},
    };
    for (const Case& c : cases) {
        auto chain = Chain(c.blocks);
        EXPECT_EQ(chain->getFront(), 0u);
        EXPECT_EQ(chain->getNbBlocks(), c.blocks);
        for (std::size_t i = 0; i < c.backs.size(); ++i) {
            // The back block named before a flip is the one that flip brings to the front, which
            // is why backs and fronts hold the same numbers.
            EXPECT_EQ(chain->getBackPixels(), chain->getPixels(c.backs[i])) << c.blocks << " blocks, flip " << i;
            // A failed flip would leave the later indices out of step with the table, so the test
            // stops here instead of reporting follow-up errors.
            ASSERT_TRUE(chain->flip());
            EXPECT_EQ(chain->getFront(), c.fronts[i]) << c.blocks << " blocks, flip " << i;
            EXPECT_EQ(Shown(*chain), c.fronts[i] + 1) << "the primary block shows the block in front";
        }
        // Valid indices are 0 to blocks - 1, and the first index past them gives null.
        EXPECT_EQ(chain->getPixels(c.blocks), nullptr);
        // The front pixels are those of block 0 even when getFront returns another index, since
        // flipping changes what block 0 shows and not which block is primary.
        EXPECT_EQ(chain->getFrontPixels(), chain->getPixels(0));
    }
}

TEST_F(FlippingTest, SetFront)
{
    auto chain = Chain(3);
    // A new chain has front index 0, so this asks for the block already in front, which counts as
    // success.
    EXPECT_TRUE(chain->setFront(0)) << "already in front";
    EXPECT_TRUE(chain->setFront(2));
    EXPECT_EQ(chain->getFront(), 2u);
    EXPECT_EQ(Shown(*chain), 3u);
    // Deleting the log here leaves just the text of the next call for the comparison.
    std::remove(LogPath().c_str());
    EXPECT_FALSE(chain->setFront(5));
    EXPECT_EQ(LogText(), "sdm_cFlippingPixelsDx::setFront() : nBlock is invalid (5)...Only 3 surfaces in flipping chain.\n");
    std::remove(LogPath().c_str());
    // The 1 arms a single failure, so the next flip is refused and later ones work again.
    sdm_cTestSeams::Fail(sdm_eSeam::Flip, 1);
    EXPECT_FALSE(chain->setFront(1));
    EXPECT_EQ(LogText(), "ERROR : sdm_cFlippingPixelsDx::setFront() : Can't flip to 1\n");
    // The front index moves only after a successful flip: both refused calls leave it at 2.
    EXPECT_EQ(chain->getFront(), 2u);
}

TEST_F(FlippingTest, CreationFailures)
{
    struct Case
    {
        const char* what;
        unsigned blocks, bits;
        // Runs after the device is created and before setGeometry, so it can take the device away
        // or arm a seam.
        std::function<void()> arrange;
        std::string log;
    };
    // Each expected text has the reason from createDirectDrawSurfaces first and then setGeometry's
    // line with the parameters it was given. The last argument of Fail is how many calls pass
    // before the failure: GrowList with 2 lets surfaces 0 and 1 into the list, and the log names
    // surface 2.
    const Case cases[] = {
        {"one block", 1, 32, [] {},
         "sdm_cFlippingPixelsDx::createDirectDrawSurfaces() : You must specify at least 2 blocs (1 specified) for "
         "flipping chain\nsdm_cFlippingPixelsDx::setGeometry() : createDirectDrawSurfaces() returned false with "
         "parameters (1,4,4,32)\n"},
        {"no device", 2, 32, [] { sdm_cDevice::Release(); },
         "ERROR : sdm_cFlippingPixelsDx::createDirectDrawSurfaces() : No sdm_cDisplayDx initialized...Can't get "
         "DirectDraw object\nsdm_cFlippingPixelsDx::setGeometry() : createDirectDrawSurfaces() returned false with "
         "parameters (2,4,4,32)\n"},
        {"24 bits", 2, 24, [] {},
         "ERROR : sdm_cFlippingPixelsDx::createDirectDrawSurfaces() : Only 16 and 32 bits mode are supported\n"
         "sdm_cFlippingPixelsDx::setGeometry() : createDirectDrawSurfaces() returned false with parameters (2,4,4,24)\n"},
        {"no memory for a block", 3, 32, [] { sdm_cTestSeams::Fail(sdm_eSeam::AllocateObject, 1, 1); },
         "ERROR : sdm_cFlippingPixelsDx::createDirectDrawSurfaces() : Not enough memory to allocate surfaces list for 3 "
         "surfaces\nsdm_cFlippingPixelsDx::setGeometry() : createDirectDrawSurfaces() returned false with parameters "
         "(3,4,4,32)\n"},
        {"list cannot grow", 3, 32, [] { sdm_cTestSeams::Fail(sdm_eSeam::GrowList, 1, 2); },
         "ERROR : sdm_cFlippingPixelsDx::createDirectDrawSurfaces() : Can't add surface 2 in list\n"
         "sdm_cFlippingPixelsDx::setGeometry() : createDirectDrawSurfaces() returned false with parameters (3,4,4,32)\n"},
        {"attached surface refused", 2, 32, [] { sdm_cTestSeams::Fail(sdm_eSeam::CreateSurface, 1, 1); },
         "\nERROR : sdm_cFlippingPixelsDx::createDirectDrawSurfaces() : Can't get attached surface.\n"
         "sdm_cFlippingPixelsDx::setGeometry() : createDirectDrawSurfaces() returned false with parameters (2,4,4,32)\n"},
    };
    for (const Case& c : cases) {
        // A seam armed by one case must not reach the next, and the device must be created again
        // because the "no device" case releases it.
        sdm_cTestSeams::Reset();
        CreateDevice();
        c.arrange();
        std::remove(LogPath().c_str());
        sdm_cFlippingPixelsDx chain(nullptr, LogPath().c_str());
        EXPECT_FALSE(chain.setGeometry(c.blocks, 4, 4, c.bits)) << c.what;
        EXPECT_EQ(LogText(), c.log) << c.what;
    }
}

TEST_F(FlippingTest, SixteenBitFallbackNamesTheChain)
{
    // 0xF800 is the red mask of the 5-6-5 format, so refusing it forces the chain to try 5-5-5.
    // That fallback is a warning and setGeometry still succeeds.
    sdm_cTestSeams::RefuseFormat(0xF800);
    auto chain = std::make_unique<sdm_cFlippingPixelsDx>(nullptr, LogPath().c_str());
    ASSERT_TRUE(chain->setGeometry(3, 4, 4, 16));
    EXPECT_EQ(LogText(), "WARNING : sdm_cFlippingPixelsDx::createDirectDrawSurfaces() : Can't create surface in 16 bits with "
                         "format 5-6-5...Trying 5-5-5...\n");
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(chain->getBlock(i)->getGreenBits(), 5u) << i;
        // In 5-5-5 red takes five bits from bit 10 up: 255 >> 3 is 31, and 31 << 10 is 0x7C00.
        // With 5-6-5 shifts the result would be 0xF800.
        EXPECT_EQ(chain->getBlock(i)->redToPixel(255), 0x7C00u) << "every block takes block 0's shifts";
    }
}

TEST_F(FlippingTest, ThreeDChainsGiveTheBackBlocksADevice)
{
    auto chain = std::make_unique<sdm_cFlippingPixelsDx>(nullptr, LogPath().c_str());
    // The flag has to be set before setGeometry, which creates the surfaces and their 3D devices.
    chain->setUse3D(true);
    ASSERT_TRUE(chain->setGeometry(3, 8, 8, 32));
    EXPECT_EQ(chain->getBlock(0)->m_pd3dDevice, nullptr);
    EXPECT_NE(chain->getBlock(1)->m_pd3dDevice, nullptr);
    EXPECT_NE(chain->getBlock(2)->m_pd3dDevice, nullptr);

    // One device creation passes and the second fails, so block 1 gets its device and block 2 does
    // not. One refused block is enough to make the whole setGeometry fail.
    sdm_cTestSeams::Fail(sdm_eSeam::Create3DDevice, 1, 1);
    std::remove(LogPath().c_str());
    EXPECT_FALSE(chain->setGeometry(3, 8, 8, 32));
    const std::string log = LogText();
    // The message is searched for instead of compared whole, because setGeometry may write other
    // lines around it.
    EXPECT_NE(log.find("ERROR : sdm_cFlippingPixelsDx::createDirectDrawSurfaces() : Can't create 3D Caps on surfaces\n"),
              std::string::npos)
        << log;
}

TEST_F(FlippingTest, FlipFailures)
{
    {
        // setGeometry was never called on this chain, so its block list is empty and flip refuses
        // with an error line.
        sdm_cFlippingPixelsDx empty(nullptr, LogPath().c_str());
        EXPECT_FALSE(empty.flip());
        EXPECT_EQ(LogText(), "ERROR : sdm_cFlippingPixelsDx::flip() : No pixelsBlock in chain list\n");
    }
    auto chain = Chain(2);
    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        bool result;
        std::string log;
    };
    // A lost primary is restored within flip, which then succeeds with a warning. If the restore
    // is refused, the log line ends at "ERROR..." and flip returns false.
    const Case cases[] = {
        {"lost primary is restored", [&] { chain->getBlock(0)->m_pddSurface->Lose(); }, true,
         "WARNING : sdm_cFlippingPixelsDx::flip() : Surface perdue...Restitution surface...OK.\n"},
        {"restore refused",
         [&] {
             chain->getBlock(0)->m_pddSurface->Lose();
             sdm_cTestSeams::Fail(sdm_eSeam::RestoreSurface, 1);
         },
         false, "WARNING : sdm_cFlippingPixelsDx::flip() : Surface perdue...Restitution surface...ERROR..."},
        {"flip refused", [] { sdm_cTestSeams::Fail(sdm_eSeam::Flip, 1); }, false,
         "ERROR...sdm_cFlippingPixelsDx::flip() : Can't flip primary surface.\n"},
    };
    for (const Case& c : cases) {
        sdm_cTestSeams::Reset();
        c.arrange();
        std::remove(LogPath().c_str());
        EXPECT_EQ(chain->flip(), c.result) << c.what;
        EXPECT_EQ(LogText(), c.log) << c.what;
        // The "restore refused" case leaves the primary lost. Without this restore the next case
        // would log the lost-surface warning before the failure it is meant to show.
        chain->getBlock(0)->m_pddSurface->Restore();
    }
}

TEST_F(FlippingTest, WindowedFlipCopiesAtTheWindowPosition)
{
    // The rectangle spans 18 - 10 = 8 by 26 - 20 = 6 pixels, the same size as the 8 x 6 chain
    // below.
    sdm_cOffscreenHostWindow window(sdm_sRect{10, 20, 18, 26});
    {
        // No current display: the windowed flip cannot know where the window is.
        sdm_cFlippingPixelsDx chain(nullptr, LogPath().c_str());
        // The third argument asks for a windowed chain, as isWindowed confirms; like setUse3D, the
        // choice must precede setGeometry.
        chain.setNextCreation(false, false, true);
        ASSERT_TRUE(chain.setGeometry(2, 8, 6, 32));
        EXPECT_TRUE(chain.isWindowed());
        EXPECT_FALSE(chain.flip());
        EXPECT_EQ(LogText(), "ERROR : sdm_cFlippingPixelsDx::flip() : Can't get displayDx.\n");
    }
    sdm_cDisplayDx display(2, LogPath().c_str(), false);
    ASSERT_TRUE(display.attach(&window));
    auto* chain = static_cast<sdm_cFlippingPixelsDx*>(display.getFlippingPixels());
    chain->getBlock(1)->clear(0, 1, 0);
    std::remove(LogPath().c_str());
    // Waiting for the vertical blank only affects timing, so its failure is logged as a warning
    // and the copy still takes place.
    sdm_cTestSeams::Fail(sdm_eSeam::WaitVerticalBlank, 1);
    EXPECT_TRUE(chain->flip());
    EXPECT_EQ(LogText(), "\tWARNING : sdm_cFlippingPixelsDx::flip() : WaitForVerticalBlank() returned an error..."
                         "ErrorCode = DDERR_WASSTILLDRAWING\n");
    // The opposite corners (0, 0) and (7, 5) show that the green fill of block 1 covered the whole
    // 8 x 6 block.
    EXPECT_EQ(RawPixel(*chain->getBlock(0), 0, 0), 0x00FF00u);
    EXPECT_EQ(RawPixel(*chain->getBlock(0), 7, 5), 0x00FF00u);
    // A lost back block is not restored by a windowed flip: the copy fails, and the log holds the
    // line from copy followed by the one from flip.
    chain->getBlock(1)->m_pddSurface->Lose();
    std::remove(LogPath().c_str());
    EXPECT_FALSE(chain->flip());
    EXPECT_EQ(LogText(), "ERROR : sdm_cPixelsDx::copy() : Can't blit src pixels to dst pixels.\n"
                         "\tERROR : sdm_cFlippingPixelsDx::flip() : Can't copy pCurPix to surface\n");
}

} // namespace
