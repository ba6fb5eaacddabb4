/*
 * Drives a display through its life on an offscreen window: attaching, presenting viewports,
 * following a moved window, changing resolution and releasing the device. Viewports are placed in
 * screen coordinates, drawn into a chain of blocks and read back from the window's last front
 * image. Failures are forced through the test seams and recognised by a false or null result
 * together with the exact log text. The seams, the log file and the current display are shared
 * state, so tests that loop over cases clear what the previous case left before arranging the next
 * one.
 */
#include "display/display_dx.h"
#include "display/error_codes.h"
#include "display/offscreen_host_window.h"
#include "tests/display/display_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Right and bottom are exclusive. Viewports use screen coordinates while front pixels count from
// the client corner, so screen point (130, 70) is front pixel (30, 20).
constexpr sdm_sRect kClient{100, 50, 164, 98}; // 64 x 48 at (100, 50) on the screen

// Holds one window and at most one display per test. The display works on a borrowed window
// pointer, so the window has to outlive it.
class DisplayDxTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        window = std::make_unique<sdm_cOffscreenHostWindow>(kClient);
    }
    void TearDown() override
    {
        // The display goes first, while its window and the device are still there; the base class
        // releases the device afterwards.
        display.reset();
        // The foreground window is a plain pointer to this fixture's window and must not outlast
        // it.
        sdm_cHostWindow::SetForeground(nullptr);
        DisplayTest::TearDown();
    }
    // Replaces the fixture's display by a new one with two blocks and attaches it to the window.
    // The reference is good only until the next call or reset. A failed attach is reported with
    // the display's last message but does not stop the test.
    sdm_cDisplayDx& Attached(bool logged = true)
    {
        display.reset(); // the old display must go first, or the new one would not be current
        display = std::make_unique<sdm_cDisplayDx>(2, logged ? LogPath().c_str() : nullptr, false);
        EXPECT_TRUE(display->attach(window.get())) << display->getMessage();
        return *display;
    }
    // A viewport for a screen rectangle, filled with one colour.
    sdm_cViewportDx* Viewport(int l, int t, int r, int b, float red, float green, float blue)
    {
        // Takes four edges, unlike addViewport, which takes a position and a size. The result may
        // be null, so callers check it before use.
        sdm_cViewportDx* v = display->MFC_AddViewport(l, t, r, b, false, false);
        EXPECT_NE(v, nullptr);
        if (v) v->getPixels()->clear(red, green, blue);
        return v;
    }
    // The mask drops the alpha byte of the QRgb, so colours compare as plain 0xRRGGBB.
    QRgb Front(int x, int y) const { return window->LastFront().pixel(x, y) & 0xFFFFFF; }

    // Declared before the display so that, even without TearDown, the display is destroyed first.
    std::unique_ptr<sdm_cOffscreenHostWindow> window;
    std::unique_ptr<sdm_cDisplayDx> display;
};

TEST_F(DisplayDxTest, AttachBuildsAFrontImageOfTheClientArea)
{
    sdm_cDisplayDx& d = Attached();
    EXPECT_EQ(d.getWidth(), 64);
    EXPECT_EQ(d.getHeight(), 48);
    EXPECT_EQ(d.getBitsPerPixel(), 32u);
    EXPECT_EQ(d.getRedBits(), 8u);
    // The count comes from the 2 given to the constructor in Attached().
    EXPECT_EQ(d.getNbBlocks(), 2u);
    sdm_cFlippingPixelsDx* chain = static_cast<sdm_cFlippingPixelsDx*>(d.getFlippingPixels());
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->getNbBlocks(), 2u);
    EXPECT_TRUE(chain->isWindowed());
    EXPECT_EQ(chain->getFrontPixels()->getWidth(), 64u);
    EXPECT_EQ(chain->getBackPixels()->getHeight(), 48u);
    // The block knows its place on the screen, here the window's left edge, which lets viewports
    // keep screen coordinates.
    EXPECT_EQ(chain->getBlock(0)->m_pddSurface->OriginX(), 100);
    EXPECT_EQ(sdm_cDisplay::getCurrent(), &d);
    // The whole log is compared. A step writes its name first and its result on the same line, so
    // a failing step would show as a name followed by an error instead of OK.
    EXPECT_EQ(LogText(), "sdm_cDisplayDx::initDevice() : [INIT DIRECTDRAW]\n"
                         "\tsdm_cDisplayDx::initDevice() : Creation d'un objet DirectDraw...OK.\n"
                         "\tsdm_cDisplayDx::initDevice() : SetCooperativeLevel...OK.\n");
}

// Two formats come out of five depths: 15 and 16 give 16 bits with 6 green bits, while 24, 30 and
// 32 give 32 bits with 8.
TEST_F(DisplayDxTest, ScreenDepthDecidesTheFormat)
{
    struct Case
    {
        unsigned depth;
        unsigned bits, green;
    };
    for (Case c : {Case{15, 16, 6}, Case{16, 16, 6}, Case{24, 32, 8}, Case{30, 32, 8}, Case{32, 32, 8}}) {
        // The depth has to be set before Attached(), which builds the display that picks its
        // format from it.
        sdm_cTestSeams::PretendScreenDepth(c.depth);
        sdm_cDisplayDx& d = Attached();
        EXPECT_EQ(d.getBitsPerPixel(), c.bits) << c.depth;
        EXPECT_EQ(d.getGreenBits(), c.green) << c.depth;
        sdm_cViewportDx* v = d.MFC_AddViewport(100, 50, 110, 60, false, false);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->pixels().getBitsPerPixel(), c.bits) << "viewports take the display's depth";
    }
}

TEST_F(DisplayDxTest, InitFailuresWriteTheirLines)
{
    struct Case
    {
        const char* what;
        // Sets up the failure. The seam's second argument is how many calls fail, and the third
        // how many succeed before that: (CreateSurface, 2) refuses the front surface in both pixel
        // orders, while (CreateSurface, 1, 1) lets the front through and refuses the back block.
        std::function<void()> arrange;
        // False calls initDevice() directly, with no window attached and none in the foreground.
        bool window;
        std::string tail; // what follows the verbose lines
    };
    // The pieces build up the log in the order of the steps. The two step names have no line end,
    // because OK or the error text follows on the same line.
    const std::string verbose = "sdm_cDisplayDx::initDevice() : [INIT DIRECTDRAW]\n";
    const std::string creating = "\tsdm_cDisplayDx::initDevice() : Creation d'un objet DirectDraw...";
    const std::string cooperating = "\tsdm_cDisplayDx::initDevice() : SetCooperativeLevel...";
    const Case cases[] = {
        {"no window at all", [] {}, false, verbose + "sdm_cDisplayDx::initDevice() : m_hwnd is NULL Ptr\n"},
        {"no device", [] { sdm_cTestSeams::Fail(sdm_eSeam::CreateDevice, 1); }, true,
         verbose + creating + "ERROR : DirectDrawCreate failed.\nErrorCode = DDERR_NODIRECTDRAWHW\n"},
        {"cooperative level refused", [] { sdm_cTestSeams::Fail(sdm_eSeam::CooperativeLevel, 1); }, true,
         verbose + creating + "OK.\n" + cooperating +
             "ERROR : Can't set cooperative level with wanted flags.\nErrorCode = DDERR_NOEXCLUSIVEMODE\n"},
        {"256-colour screen", [] { sdm_cTestSeams::PretendScreenDepth(8); }, true,
         verbose + creating + "OK.\n" + cooperating + "OK.\n" +
             "Don't support 8 bits display. Change settings to 16, 24 or 32 bits.\n"
             "sdm_cDisplayDx::initDevice() : createDirectDrawSurfaces() returned false\n"},
        {"front surface refused", [] { sdm_cTestSeams::Fail(sdm_eSeam::CreateSurface, 2); }, true,
         verbose + creating + "OK.\n" + cooperating + "OK.\n" +
             "WARNING : sdm_cFlippingPixelsDx::createDirectDrawSurfaces() : Can't create surface in 32 bits with format "
             "R8-G8-B8...Trying B8-G8-R8...\nErrorCode = DDERR_OUTOFVIDEOMEMORY\n"
             "ERROR : sdm_cFlippingPixelsDx::createDirectDrawSurfaces() : Can't create surface in 32 bits with format "
             "B8-G8-R8...\nErrorCode = DDERR_OUTOFVIDEOMEMORY\n"
             "sdm_cFlippingPixelsDx::setGeometry() : createDirectDrawSurfaces() returned false with parameters "
             "(2,64,48,32)\n"
             "ERROR : sdm_cDisplayDx::createDirectDrawSurfaces() : Can't setGeometry on flippingPixels\n"
             "sdm_cDisplayDx::initDevice() : createDirectDrawSurfaces() returned false\n"},
        {"back block refused", [] { sdm_cTestSeams::Fail(sdm_eSeam::CreateSurface, 1, 1); }, true,
         verbose + creating + "OK.\n" + cooperating + "OK.\n" +
             "ERROR : sdm_cFlippingPixelsDx::createDirectDrawSurfaces() : Can't create surface.\n"
             "ErrorCode = DDERR_OUTOFVIDEOMEMORY\n"
             "sdm_cFlippingPixelsDx::setGeometry() : createDirectDrawSurfaces() returned false with parameters "
             "(2,64,48,32)\n"
             "ERROR : sdm_cDisplayDx::createDirectDrawSurfaces() : Can't setGeometry on flippingPixels\n"
             "sdm_cDisplayDx::initDevice() : createDirectDrawSurfaces() returned false\n"},
        {"no memory for the chain", [] { sdm_cTestSeams::Fail(sdm_eSeam::AllocateObject, 1); }, true,
         verbose + creating + "OK.\n" + cooperating + "OK.\n" +
             "ERROR : sdm_cDisplayDx::createDirectDrawSurfaces() : Not enough memory to allocate flipping chain in "
             "fullscreen mode\n"
             "sdm_cDisplayDx::initDevice() : createDirectDrawSurfaces() returned false\n"},
    };
    for (const Case& c : cases) {
        // The order matters: the old display goes first, then its seams, then its log, so that the
        // new case starts with an empty log and only its own failure armed.
        display.reset();
        sdm_cTestSeams::Reset();
        std::remove(LogPath().c_str());
        // Arranged before the display exists, so that the failure meets the first device or
        // surface calls of this initialisation.
        c.arrange();
        display = std::make_unique<sdm_cDisplayDx>(2, LogPath().c_str(), false);
        EXPECT_FALSE(c.window ? display->attach(window.get()) : display->initDevice()) << c.what;
        // Compared as a whole, so a missing, extra or reordered line fails the case too.
        EXPECT_EQ(LogText(), c.tail) << c.what;
    }
}

// The message is kept even when there is no log to write to, and it holds just the last line: the
// earlier one about 8 bits has been replaced.
TEST_F(DisplayDxTest, WithoutLogFileResultsAreTheSameAndNothingIsWritten)
{
    sdm_cTestSeams::PretendScreenDepth(8);
    display = std::make_unique<sdm_cDisplayDx>(2, nullptr, false);
    EXPECT_FALSE(display->attach(window.get()));
    EXPECT_STREQ(display->getMessage(), "sdm_cDisplayDx::initDevice() : createDirectDrawSurfaces() returned false\n");
    // No log file was made, so this also counts on a missing file reading as empty text.
    EXPECT_EQ(LogText(), "");
}

// Without attach(), initDevice() falls back on the foreground window and keeps it as its own. With
// neither, it fails, as the first case of the initialisation failures shows.
TEST_F(DisplayDxTest, ForegroundWindowServesADisplayNeverAttached)
{
    sdm_cHostWindow::SetForeground(window.get());
    display = std::make_unique<sdm_cDisplayDx>(2, nullptr, false);
    EXPECT_TRUE(display->initDevice());
    EXPECT_EQ(display->getWindow(), window.get());
    EXPECT_EQ(display->getWidth(), 64);
}

// A new viewport is visible until its first present(). Presenting shows it just for that call and
// also copies the viewports still visible, which is why presenting blue draws red as well.
TEST_F(DisplayDxTest, PresentDrawsViewportsAtTheirScreenPositions)
{
    Attached();
    sdm_cViewportDx* red = Viewport(100, 50, 120, 60, 1, 0, 0);   // top-left corner of the client area
    sdm_cViewportDx* blue = Viewport(130, 70, 140, 80, 0, 0, 1);
    ASSERT_TRUE(red && blue);
    EXPECT_TRUE(red->isVisible());
    EXPECT_TRUE(blue->present());
    EXPECT_FALSE(blue->isVisible()) << "visible only during its presentation";
    EXPECT_TRUE(red->isVisible()) << "never presented: still visible";
    ASSERT_EQ(window->LastFront().width(), 64);
    EXPECT_EQ(Front(0, 0), 0xFF0000u);
    // The last pixel inside: the right edge 120 is exclusive, so red ends at screen column 119,
    // front column 19.
    EXPECT_EQ(Front(19, 9), 0xFF0000u);
    EXPECT_EQ(Front(30, 20), 0x0000FFu);
    EXPECT_EQ(Front(39, 29), 0x0000FFu);
    EXPECT_NE(Front(40, 29), 0x0000FFu);
    // From here on both viewports have been presented and are hidden, so the recolouring below
    // reaches the window only for the one presented next.
    EXPECT_TRUE(red->present());
    red->getPixels()->clear(0, 1, 0);
    blue->getPixels()->clear(1, 1, 1);
    EXPECT_TRUE(red->present());
    EXPECT_EQ(Front(0, 0), 0x00FF00u);
    // The old blue also shows that the front image is not cleared between two presentations.
    EXPECT_EQ(Front(30, 20), 0x0000FFu) << "an invisible viewport is not copied again";
}

TEST_F(DisplayDxTest, ViewportsAreClippedToTheWindow)
{
    Attached();
    // 10 pixels over the left edge and 5 over the bottom edge.
    sdm_cViewportDx* v = display->MFC_AddViewport(90, 90, 110, 103, false, false);
    ASSERT_NE(v, nullptr);
    // Each pixel holds x * 10 + y, at most 202, so the number fits in the lowest byte and tells
    // which column and row was copied.
    for (unsigned y = 0; y < 13; ++y)
        for (unsigned x = 0; x < 20; ++x) SetRawPixel(v->pixels(), x, y, x * 10 + y);
    EXPECT_TRUE(v->present());
    // Front (0, 40) is screen (100, 90), which is column 10, row 0 of the viewport: 10 * 10 + 0 =
    // 100.
    EXPECT_EQ(Front(0, 40), 100u) << "the 11th column at the window's left edge";
    // The last visible pixel, screen (109, 97), is column 19, row 7 of the viewport.
    EXPECT_EQ(Front(9, 47), 190u + 7u);
    EXPECT_NE(Front(10, 40), 110u);
}

TEST_F(DisplayDxTest, MovedWindowRebuildsTheChainBeforeCopying)
{
    Attached();
    // Wholly outside the first client area, which ends at (164, 98); only the move below brings it
    // into the window.
    sdm_cViewportDx* v = Viewport(200, 100, 210, 110, 1, 1, 0);
    window->SetClientRect(sdm_sRect{190, 90, 250, 140}); // moved and resized
    // Nothing but present() is called after the move, so it has to notice the new rectangle,
    // rebuild the chain as 60 x 50 and then copy. The viewport's corner (200, 100) lands at (10,
    // 10).
    EXPECT_TRUE(v->present());
    EXPECT_EQ(display->getWidth(), 60);
    EXPECT_EQ(display->getHeight(), 50);
    EXPECT_EQ(window->LastFront().width(), 60);
    EXPECT_EQ(Front(10, 10), 0xFFFF00u);
    EXPECT_EQ(display->getNbViewports(), 1u) << "a rebuild keeps the viewports";
}

TEST_F(DisplayDxTest, ShowWithoutViewportsAndWithFlip)
{
    Attached();
    // Having nothing to draw is no failure.
    EXPECT_TRUE(display->show(false, true));
    EXPECT_TRUE(display->show(true, true));
    // The first show did not flip and the second did, so the front index has moved from block 0 to
    // block 1.
    EXPECT_EQ(display->getFlippingPixels()->getFront(), 1u);
    // Flipping shows the back block on the window.
    sdm_cViewportDx* v = Viewport(100, 50, 164, 98, 0, 1, 1);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(display->show(true, true));
    EXPECT_EQ(Front(5, 5), 0x00FFFFu);
    // One paint for each of the three shows, with or without viewports.
    EXPECT_EQ(window->Paints(), 3);
}

// Goes from no window to a lost source, then to a chain that cannot be rebuilt. The steps build on
// the display left by the one before.
TEST_F(DisplayDxTest, ShowFailures)
{
    display = std::make_unique<sdm_cDisplayDx>(2, LogPath().c_str(), false);
    EXPECT_FALSE(display->show(false, true));
    EXPECT_EQ(LogText(), "ERROR : sdm_cDisplayDx::show() : m_hWnd is NULL Ptr\n");

    Attached();
    sdm_cViewportDx* lost = Viewport(100, 50, 110, 60, 1, 0, 0);
    sdm_cViewportDx* good = Viewport(120, 50, 130, 60, 0, 1, 0);
    // This viewport has not been presented and is still visible, so presenting the other one
    // copies it too and meets the lost surface.
    lost->pixels().m_pddSurface->Lose();
    // The display stays alive while its log is deleted, so the test counts on the next line
    // written starting a new file.
    std::remove(LogPath().c_str());
    // One failed copy makes the whole presentation fail, although the loop goes on to the
    // remaining viewports.
    EXPECT_FALSE(good->present());
    EXPECT_EQ(LogText(), "ERROR : sdm_cPixelsDx::copy() : Can't blit src pixels to dst pixels.\n"
                         "sdm_cDisplayDx::show() : An error has occured while copying viewports on display.\n");
    EXPECT_EQ(Front(20, 0), 0x00FF00u) << "the other viewports are still copied";

    std::remove(LogPath().c_str());
    // A changed client rectangle is what makes show() rebuild the chain, and so reach the refused
    // surface.
    window->SetClientRect(sdm_sRect{0, 0, 10, 10});
    sdm_cTestSeams::Fail(sdm_eSeam::CreateSurface);
    EXPECT_FALSE(display->show(false, true));
    // Searched for rather than compared, because the chain writes its own lines about the failed
    // surfaces as well.
    EXPECT_NE(LogText().find("ERROR : sdm_cDisplayDx::show() : Can't resize window.\n"), std::string::npos);
    sdm_cTestSeams::Reset();
    std::remove(LogPath().c_str());
    // Must differ from the previous rectangle, or show() would not try to rebuild.
    window->SetClientRect(sdm_sRect{0, 0, 11, 11});
    sdm_cTestSeams::Fail(sdm_eSeam::AllocateObject, 1);
    EXPECT_FALSE(display->show(false, true));
    // The seam was used up by the first call, so this failure comes from the missing chain and not
    // from a second refused allocation.
    EXPECT_FALSE(display->show(false, true)) << "no chain yet: it is rebuilt on the next show only when the window moves";
    EXPECT_NE(LogText().find("ERROR : sdm_cDisplayDx::show() : Can't get pDstPixels.\n"), std::string::npos);
}

// Fails at each stage of adding: making the object, making its pixels, and putting it into the
// list. Both ways of adding must return null, leave the count at zero and name themselves in the
// log.
TEST_F(DisplayDxTest, AddViewportFailuresLeaveTheListUnchanged)
{
    Attached();
    struct Case
    {
        sdm_eSeam seam;
        const char* addLine;
        const char* mfcLine;
    };
    const Case cases[] = {
        {sdm_eSeam::AllocateObject, "sdm_cDisplayDx::addViewport() : Not enough mem to add viewport\n",
         "sdm_cDisplayDx::MFC_AddViewport() : Not enough mem to add viewport\n"},
        {sdm_eSeam::CreateSurface, "sdm_cDisplayDx::addViewport() : pView->setGeometry() returned false\n",
         "sdm_cDisplayDx::MFC_AddViewport() : pView->setGeometry() returned false\n"},
        {sdm_eSeam::GrowList, "sdm_cDisplayDx::addViewport() : Can't add viewport into list\n",
         "sdm_cDisplayDx::MFC_AddViewport() : Can't add viewport into list\n"},
    };
    for (const Case& c : cases) {
        for (bool mfc : {false, true}) {
            sdm_cTestSeams::Reset();
            sdm_cTestSeams::Fail(c.seam);
            std::remove(LogPath().c_str());
            // Both calls ask for the same 10 x 10 rectangle, once as edges and once as position
            // and size.
            sdm_cViewport* v = mfc ? display->MFC_AddViewport(100, 50, 110, 60, false, false)
                                   : display->addViewport(100, 50, 10, 10, 32);
            EXPECT_EQ(v, nullptr);
            EXPECT_EQ(display->getNbViewports(), 0u);
            const std::string log = LogText();
            const std::string line = mfc ? c.mfcLine : c.addLine;
            // Compares just the end of the log, since lower layers may write before it. The min
            // keeps the start position from wrapping below zero when the log is shorter than the
            // line, so that this shows as a mismatch and not as an exception.
            EXPECT_EQ(log.substr(log.size() - std::min(log.size(), line.size())), line);
        }
    }
    sdm_cTestSeams::Reset();
    // The same list still works once the seams are cleared, and a viewport may have another depth,
    // here 16 bits, than its 32-bit display.
    sdm_cViewport* v = display->addViewport(3, 4, 10, 12, 16);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->getX(), 3);
    EXPECT_EQ(v->getHeight(), 12u);
    EXPECT_EQ(static_cast<sdm_cViewportDx*>(v)->pixels().getBitsPerPixel(), 16u);
    EXPECT_EQ(display->getViewport(0), v);
}

TEST_F(DisplayDxTest, RemoveAndReorderViewports)
{
    Attached();
    sdm_cViewport* a = display->addViewport(0, 0, 4, 4, 32);
    sdm_cViewport* b = display->addViewport(0, 0, 4, 4, 32);
    sdm_cViewport* c = display->addViewport(0, 0, 4, 4, 32);
    // Reads the list afresh at each call, so every check below sees the result of the moves before
    // it.
    auto order = [&] {
        std::vector<sdm_cViewport*> o;
        for (unsigned i = 0; i < display->getNbViewports(); ++i) o.push_back(display->getViewport(i));
        return o;
    };
    // Starting from a, b, c, the position -1 means the end.
    EXPECT_TRUE(display->setViewportOrder(a, -1));
    EXPECT_EQ(order(), (std::vector<sdm_cViewport*>{b, c, a}));
    // Already at position 1, so nothing changes and the call still succeeds.
    EXPECT_TRUE(display->setViewportOrder(c, 1));
    EXPECT_EQ(order(), (std::vector<sdm_cViewport*>{b, c, a}));
    EXPECT_TRUE(display->setViewportOrder(a, 0));
    EXPECT_EQ(order(), (std::vector<sdm_cViewport*>{a, b, c}));
    // A position past the end is taken as the end.
    EXPECT_TRUE(display->setViewportOrder(a, 99));
    EXPECT_EQ(order(), (std::vector<sdm_cViewport*>{b, c, a}));

    // Made for this display but never added to its list, so it must be refused by both calls.
    // Being local, it is destroyed before the fixture's display.
    sdm_cViewportDx stranger(display.get(), false, nullptr, false);
    std::remove(LogPath().c_str());
    EXPECT_FALSE(display->setViewportOrder(&stranger, 0));
    EXPECT_EQ(LogText(), "") << "reordering a stranger says nothing";
    EXPECT_FALSE(display->removeViewport(&stranger));
    EXPECT_EQ(LogText(), "sdm_cDisplayDx::removeViewport() : viewports doesn't exist in list\n");
    EXPECT_TRUE(display->removeViewport(c));
    EXPECT_EQ(order(), (std::vector<sdm_cViewport*>{b, a}));
    // Releasing drops the remaining viewports, the chain and the shared device, not just the
    // device.
    EXPECT_TRUE(display->releaseDevice());
    EXPECT_EQ(display->getNbViewports(), 0u);
    EXPECT_EQ(display->getFlippingPixels(), nullptr);
    EXPECT_EQ(sdm_cDevice::Instance(), nullptr);
}

TEST_F(DisplayDxTest, SetResolutionGoesFullScreenAndScalesViewports)
{
    Attached();
    std::remove(LogPath().c_str());
    EXPECT_TRUE(display->setResolution(640, 480, 16));
    EXPECT_TRUE(display->isFullScreen());
    EXPECT_EQ(window->Minimized(), 1);
    EXPECT_EQ(display->getWidth(), 640);
    EXPECT_EQ(display->getBitsPerPixel(), 16u);
    EXPECT_EQ(display->getNbViewports(), 0u) << "going full screen releases the viewports";
    EXPECT_FALSE(static_cast<sdm_cFlippingPixelsDx*>(display->getFlippingPixels())->isWindowed());
    const std::string log = LogText();
    EXPECT_NE(log.find("\tSet to : 640x480x16 bits.\n"), std::string::npos);
    EXPECT_NE(log.find("sdm_cDisplayDx::setResolution() : [CHANGING WINDOW SIZE]...Ok.\n"), std::string::npos);

    // Already full screen: the viewports are scaled with the screen.
    sdm_cViewport* v = display->addViewport(64, 48, 320, 240, 16);
    ASSERT_NE(v, nullptr);
    // Both sizes halve, so (64, 48) becomes (32, 24) and 320 x 240 becomes 160 x 120. The viewport
    // object is kept, which is why the pointer is still used below.
    EXPECT_TRUE(display->setResolution(320, 240, 16));
    EXPECT_EQ(display->getNbViewports(), 1u);
    EXPECT_EQ(v->getX(), 32);
    EXPECT_EQ(v->getY(), 24);
    EXPECT_EQ(v->getWidth(), 160u);
    EXPECT_EQ(v->getHeight(), 120u);
    // The window was minimized on entering full screen and is not minimized again by a change of
    // size there.
    EXPECT_EQ(window->Minimized(), 1);

    // Full screen presents through the back block and a flip.
    v->getPixels()->clear(1, 0, 0);
    EXPECT_TRUE(display->show(true, true));
    // Pixel (40, 30) lies inside the scaled rectangle, which starts at (32, 24), and (10, 10)
    // outside it.
    EXPECT_EQ(qRed(window->LastFront().pixel(40, 30)), 255);
    EXPECT_EQ(qRed(window->LastFront().pixel(10, 10)), 0);
}

// Fails at successive stages: the window size, the display mode, the new device and the new chain.
// Each case starts from a freshly attached, windowed display.
TEST_F(DisplayDxTest, SetResolutionFailures)
{
    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        const char* line;
    };
    const Case cases[] = {
        {"window refuses the size", [&] { window->RefuseMoves(true); }, "Can't change window size to 640x480.\n"},
        {"mode refused", [] { sdm_cTestSeams::Fail(sdm_eSeam::SetDisplayMode, 1); },
         "Can't change display mode to 640x480x32 bits.\n"},
        {"device cannot be made again", [] { sdm_cTestSeams::Fail(sdm_eSeam::CreateDevice, 1); },
         "sdm_cDisplayDx::setResolution() : Can't reinit DirectX to set fullscreen mode.\n"},
        {"chain refused", [] { sdm_cTestSeams::Fail(sdm_eSeam::AllocateObject, 1); },
         "sdm_cDisplayDx::setResolution() : createDirectDrawSurfaces() returned false\n"},
    };
    for (const Case& c : cases) {
        sdm_cTestSeams::Reset();
        // The window outlives the cases, so the refusal set by the first one has to be taken back.
        window->RefuseMoves(false);
        Attached();
        // Armed after Attached(), so that the failure hits setResolution() and not the attach; the
        // log is then cleared of the attach lines.
        c.arrange();
        std::remove(LogPath().c_str());
        EXPECT_FALSE(display->setResolution(640, 480, 32)) << c.what;
        const std::string log = LogText();
        EXPECT_EQ(log.substr(log.size() - std::min(log.size(), std::strlen(c.line))), c.line) << c.what << "\n" << log;
    }
    display.reset();
    std::remove(LogPath().c_str());
    display = std::make_unique<sdm_cDisplayDx>(2, LogPath().c_str(), false);
    // A display without a window refuses before it tries to change anything.
    EXPECT_FALSE(display->setResolution(640, 480, 32));
    EXPECT_EQ(LogText(), "sdm_cDisplayDx::setResolution() : [CHANGING RESOLUTION]\n"
                         "sdm_cDisplayDx::setResolution() : m_hWnd is NULL Ptr\n");
}

// A known code is written by name and any other as upper-case hexadecimal without leading zeros,
// as 0x1A shows.
TEST_F(DisplayDxTest, ErrorCodeLineNamesTheKnownCodes)
{
    struct Case
    {
        unsigned long code;
        const char* line;
    };
    const Case cases[] = {
        {0x887601C2, "ErrorCode = DDERR_SURFACELOST\n"},
        {0x80004005, "ErrorCode = DDERR_GENERIC\n"},
        {0x80004001, "ErrorCode = DDERR_UNSUPPORTED\n"},
        {0x8007000E, "ErrorCode = DDERR_OUTOFMEMORY\n"},
        {0x80070057, "ErrorCode = DDERR_INVALIDPARAMS\n"},
        {0x8876005F, "ErrorCode = DDERR_INCOMPATIBLEPRIMARY\n"},
        {0x887600E1, "ErrorCode = DDERR_NOEXCLUSIVEMODE\n"},
        {0x8876017C, "ErrorCode = DDERR_OUTOFVIDEOMEMORY\n"},
        {0x887601AE, "ErrorCode = DDERR_SURFACEBUSY\n"},
        {0x8876021C, "ErrorCode = DDERR_WASSTILLDRAWING\n"},
        {0x88760233, "ErrorCode = DDERR_NODIRECTDRAWHW\n"},
        {0x8876024E, "ErrorCode = DDERR_UNSUPPORTEDMODE\n"},
        {0x8876024F, "ErrorCode = DDERR_NOMIPMAPHW\n"},
        {0x80004002, "ErrorCode = 0x80004002\n"}, // E_NOINTERFACE has no name here
        {0x1A, "ErrorCode = 0x1A\n"},
        {0x887600AA, "ErrorCode = 0x887600AA\n"}, // DDERR_NO3D is not among the names
    };
    // Neither a window nor a log is needed, because the line can be read back from the display's
    // message.
    sdm_cDisplayDx d(2, nullptr, false);
    for (const Case& c : cases) {
        d.logErrorCode(c.code);
        EXPECT_STREQ(d.getMessage(), c.line);
    }
}

// A display becomes current only if there is none yet. The second one neither takes over when made
// nor disturbs the first when destroyed, which is why Attached() drops the old display before
// making a new one.
TEST_F(DisplayDxTest, TheFirstDisplayIsTheCurrentOne)
{
    EXPECT_EQ(sdm_cDisplay::getCurrent(), nullptr);
    auto first = std::make_unique<sdm_cDisplayDx>();
    auto second = std::make_unique<sdm_cDisplayDx>();
    EXPECT_EQ(sdm_cDisplay::getCurrent(), first.get());
    second.reset();
    EXPECT_EQ(sdm_cDisplay::getCurrent(), first.get());
    first.reset();
    EXPECT_EQ(sdm_cDisplay::getCurrent(), nullptr);
    // Made after both displays are gone, so it has neither a display of its own nor a current one
    // to use.
    sdm_cViewportDx orphan(nullptr, false, nullptr, false);
    EXPECT_FALSE(orphan.present()) << "no current display: nothing happens";
    EXPECT_TRUE(orphan.isVisible());
    EXPECT_FALSE(orphan.setGeometry(0, 0, 4, 4, 32));
    EXPECT_STREQ(orphan.getMessage(), "sdm_cViewportDx::setGeometry() : pDisplayDx is NULL Ptr\n");
}

TEST_F(DisplayDxTest, ViewportGeometry)
{
    Attached();
    sdm_cViewportDx* v = display->MFC_AddViewport(100, 50, 120, 60, false, false);
    ASSERT_NE(v, nullptr);
    // Kept to tell a mere move from a rebuild: the 20 x 10 size does not change below, so the very
    // same surface must still be there.
    sdm_cSurface* surface = v->pixels().m_pddSurface.get();
    EXPECT_TRUE(v->setScreenRect(110, 55, 130, 65));
    EXPECT_EQ(v->pixels().m_pddSurface.get(), surface) << "same size: only moved";
    EXPECT_EQ(v->getX(), 110);
    EXPECT_EQ(v->getY(), 55);
    EXPECT_TRUE(v->setScreenRect(110, 55, 140, 65));
    EXPECT_EQ(v->getWidth(), 30u);

    std::remove(LogPath().c_str());
    sdm_cTestSeams::Fail(sdm_eSeam::CreateSurface);
    EXPECT_FALSE(v->setScreenRect(0, 0, 50, 50));
    // The position is stored only once the pixels exist, so the failed call leaves (110, 55) and
    // not (0, 0).
    EXPECT_EQ(v->getX(), 110) << "a viewport whose pixels cannot be made keeps its rectangle";
    EXPECT_EQ(v->getY(), 55);
    const std::string log = LogText();
    const std::string line = "sdm_cViewportDx::setGeometry() : m_pixels.createDirectDrawSurface() returned false\n";
    EXPECT_EQ(log.substr(log.size() - line.size()), line);
    EXPECT_FALSE(v->setScreenRect(10, 10, 5, 5)) << "an upside-down rectangle";
}

// A failed resize loses the pixels but keeps the position. Going back to the old size must then
// make a new surface and not count as a move of the same size, by either of the two setters.
TEST_F(DisplayDxTest, AViewportWhoseResizeFailedMakesItsPixelsAgain)
{
    Attached();
    struct Case
    {
        const char* what;
        std::function<bool(sdm_cViewportDx&)> setBack;
    };
    const Case cases[] = {
        {"screen rectangle", [](sdm_cViewportDx& v) { return v.setScreenRect(110, 60, 130, 70); }},
        {"geometry", [](sdm_cViewportDx& v) { return v.setGeometry(110, 60, 20, 10, -1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sdm_cViewportDx* v = Viewport(110, 60, 130, 70, 1, 0, 0);
        ASSERT_NE(v, nullptr);
        sdm_cTestSeams::Fail(sdm_eSeam::CreateSurface);
        EXPECT_FALSE(v->setScreenRect(110, 60, 150, 90));
        // Cleared before going back, or the new surface would be refused as well.
        sdm_cTestSeams::Reset();
        EXPECT_EQ(v->pixels().m_pddSurface, nullptr);
        EXPECT_EQ(v->getWidth(), 0u) << "no pixels: no size";

        ASSERT_TRUE(c.setBack(*v));
        ASSERT_NE(v->pixels().m_pddSurface, nullptr);
        EXPECT_EQ(v->getWidth(), 20u);
        EXPECT_EQ(v->getHeight(), 10u);
        ASSERT_TRUE(v->getPixels()->clear(0, 1, 0));
        EXPECT_TRUE(v->present());
        // The corners of the restored rectangle: screen (110, 60) is front (10, 10), and its last
        // pixel (129, 69) is front (29, 19).
        EXPECT_EQ(Front(10, 10), 0x00FF00u);
        EXPECT_EQ(Front(29, 19), 0x00FF00u);
        // All cases share one display, so each takes its viewport out again.
        EXPECT_TRUE(display->removeViewport(v));
    }
}

} // namespace
