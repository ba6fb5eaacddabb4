/*
 * Loads PCX pictures into sdm_cWin32Pixels buffers and compares the raw pixels with reference
 * images or computed colours, in 16 and 32 bits. A load keeps the decoded picture as well as
 * filling the buffer, so the tests look at both, above all after a failure, when one may have
 * changed without the other. Screen depths and failing system calls are simulated through
 * sdm_cTestSeams, and the exact log text tells which step gave up. The buffers need a device,
 * which a display releases when it goes, so tests that use a display call CreateDevice again.
 */
#include "display/display_dx.h"
#include "display/offscreen_host_window.h"
#include "display/win32_pixels.h"
#include "tests/display/display_test_support.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

class Win32PixelsTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        CreateDevice();
    }
    // Copies a data file into the temporary folder under another name, so that a test can pair any
    // content with any extension. Returns the path of the copy.
    std::string Fixture(const std::string& name, const std::string& from)
    {
        return m_dir.WriteFile(name, ReadWholeFile(TestDataPath(from)));
    }
};

// Every pixel of the buffer is the colour of the picture's pixel, placed in the buffer's format.
void ExpectPictureInBuffer(sdm_cWin32Pixels& p, const char* reference)
{
    // Sizes are asserted first because the loops below take their bounds from the image and would
    // otherwise read outside a smaller buffer.
    const QImage image(QString::fromStdString(TestDataPath(reference)));
    ASSERT_EQ(p.getWidth(), static_cast<unsigned>(image.width()));
    ASSERT_EQ(p.getHeight(), static_cast<unsigned>(image.height()));
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // The expected value goes through the buffer's own makePixel, so one reference image
            // serves both depths and any rounding to 16 bits is the same on both sides.
            wrong += RawPixel(p, x, y) != p.makePixel(qRed(c), qGreen(c), qBlue(c));
        }
    EXPECT_EQ(wrong, 0) << reference;
}

TEST_F(Win32PixelsTest, LoadsARealPictureInTheBuffersFormat)
{
    struct Case
    {
        unsigned screenDepth; // 0: no display at all (16 bits)
        unsigned bits;
    };
    for (Case c : {Case{0, 16}, Case{32, 32}, Case{16, 16}}) {
        sdm_cTestSeams::PretendScreenDepth(c.screenDepth);
        // Declared before the display so that it is destroyed after it: the display stays attached
        // to a living window.
        sdm_cOffscreenHostWindow window;
        std::unique_ptr<sdm_cDisplayDx> display;
        if (c.screenDepth) {
            display = std::make_unique<sdm_cDisplayDx>(2, nullptr, false);
            ASSERT_TRUE(display->attach(&window));
        }
        sdm_cWin32Pixels p;
        // The upper-case extension is deliberate: a .PCX name has to load like a .pcx one.
        ASSERT_TRUE(p.loadPicture(Fixture("tiles.PCX", "tiles/tiles128.pcx").c_str(), true, false, false, nullptr))
            << p.getMessage();
        EXPECT_EQ(p.getBitsPerPixel(), c.bits);
        EXPECT_TRUE(p.hasCompatibleDC());
        ExpectPictureInBuffer(p, "display/tiles128.reference.png");
        const sdm_cPicture picture = p.getPicture();
        EXPECT_EQ(picture.bitsPerPixel, 8);
        EXPECT_EQ(picture.width, 128);
        if (display) display->releaseDevice();
        // Every round ends with a fresh device, so the next one starts as the first did after
        // SetUp.
        CreateDevice();
    }
}

TEST_F(Win32PixelsTest, PaletteBytesForTheEntriesInUse)
{
    sdm_cWin32Pixels p;
    ASSERT_TRUE(p.loadPicture(TestDataPath("display/eighteen_colours.pcx").c_str(), true, false, false, nullptr));
    const sdm_cPicture picture = p.getPicture();
    ASSERT_EQ(picture.paletteCount, 18);
    const std::uint8_t* bytes = p.getPaletteBytes();
    for (unsigned k = 0; k < 18; ++k) {
        // The lowest byte of an entry comes first: 0x00332211 is stored as 0x11, 0x22, 0x33, and
        // entry k starts at byte 3 * k.
        EXPECT_EQ(bytes[3 * k], picture.palette[k] & 0xFF);
        EXPECT_EQ(bytes[3 * k + 1], (picture.palette[k] >> 8) & 0xFF);
        EXPECT_EQ(bytes[3 * k + 2], (picture.palette[k] >> 16) & 0xFF);
    }
    EXPECT_EQ(bytes[3 * 18], 0) << "entries past the count stay empty";
    ExpectPictureInBuffer(p, "display/eighteen_colours.reference.png");
}

TEST_F(Win32PixelsTest, FailuresLeaveBufferAndKeptPictureUnchanged)
{
    sdm_cWin32Pixels p(false, LogPath().c_str(), false);
    ASSERT_TRUE(p.loadPicture(TestDataPath("display/odd7x5_netpbm.pcx").c_str(), true, false, false, nullptr));
    const sdm_cPicture kept = p.getPicture();
    // Taken once, before the failures, so that all four cases are held against the same state and
    // damage from one can't become the baseline of the next.
    const auto pixels = RawPixels(p);
    struct Case
    {
        std::string path;
        const char* log;
    };
    // The first case is a real PCX file named .bmp, so it is the name that gets it refused; the
    // last two have the right name and fail on their content.
    const Case cases[] = {
        {Fixture("a.bmp", "display/odd7x5_imagemagick.pcx"), "sdm_cWin32Pixels::loadPicture() : Unknown file format\n"},
        {m_dir.Path("missing.pcx"), "sdm_cWin32Pixels::loadPicture() : Can't open file\n"},
        {Fixture("four.pcx", "display/four_colours_2bit.pcx"), "sdm_cWin32Pixels::loadPicture() : Can't load as pcx file\n"},
        {Fixture("rgb.pcx", "display/rgb24_3planes.pcx"), "sdm_cWin32Pixels::loadPicture() : Pcx format not handled\n"},
    };
    for (const Case& c : cases) {
        // The whole log is compared, so lines from an earlier case have to go first.
        std::remove(LogPath().c_str());
        EXPECT_FALSE(p.loadPicture(c.path.c_str(), true, false, false, nullptr)) << c.path;
        EXPECT_EQ(LogText(), c.log);
        EXPECT_EQ(p.getPicture().pixels, kept.pixels);
        EXPECT_EQ(p.getPicture().width, 7);
        EXPECT_EQ(RawPixels(p), pixels);
    }
    std::remove(LogPath().c_str());
    EXPECT_FALSE(p.loadPicture(nullptr, true, false, false, nullptr));
    EXPECT_EQ(LogText(), "") << "a null path fails silently";
}

TEST_F(Win32PixelsTest, WithoutFittingTheBufferKeepsItsSize)
{
    // A 100x40 picture into a 64x64 buffer: the top-left 64x40 pixels, black below.
    PcxRecipe s;
    s.xmax = 99;
    s.ymax = 39;
    // Indices run from 1 at the top left to 1 + 99 + 39 = 139 at the bottom right. None is 0, so
    // picture pixels differ in index from the black expected below row 39.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x) s.lines.push_back(static_cast<std::uint8_t>(1 + (x + y) % 200));
    const std::string path = m_dir.WriteFile("wide.pcx", BuildPcx(s));
    sdm_cWin32Pixels p;
    ASSERT_TRUE(p.setGeometry(64, 64, 16));
    p.clear(1, 1, 1);
    ASSERT_TRUE(p.loadPicture(path.c_str(), false, false, false, nullptr));
    EXPECT_EQ(p.getWidth(), 64u);
    EXPECT_EQ(p.getHeight(), 64u);
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 64; ++x) {
            const unsigned grey = y < 40 ? 1 + (x + y) % 200 : 0; // the PCX palette is a grey ramp
            ASSERT_EQ(RawPixel(p, x, y), p.makePixel(grey, grey, grey)) << x << "," << y;
        }
    // Only the buffer is cropped; the kept picture has its full width.
    EXPECT_EQ(p.getPicture().width, 100);
}

TEST_F(Win32PixelsTest, ThirtyTwoBitPicturesConvertThroughMakePixel)
{
    PcxRecipe s;
    s.bitsPerPixel = 32;
    s.xmax = 1;
    // Two pixels of four bytes each. The bytes 30 20 10 00 read as 0x00102030, which is red 0x10,
    // green 0x20 and blue 0x30.
    s.bytesPerLine = 8;
    s.paletteBlock = false;
    s.lines = {0x30, 0x20, 0x10, 0x00, 0xFF, 0x00, 0x80, 0x00}; // little-endian 0x00102030, 0x008000FF
    sdm_cWin32Pixels p;
    ASSERT_TRUE(p.loadPicture(m_dir.WriteFile("true.pcx", BuildPcx(s)).c_str(), true, false, false, nullptr));
    EXPECT_EQ(RawPixel(p, 0, 0), p.makePixel(0x10, 0x20, 0x30));
    EXPECT_EQ(RawPixel(p, 1, 0), p.makePixel(0x80, 0x00, 0xFF));
    EXPECT_EQ(p.getPicture().paletteCount, 0);
}

TEST_F(Win32PixelsTest, DisplayDepthAndAccessFailures)
{
    const std::string path = TestDataPath("display/odd7x5_netpbm.pcx");
    {
        sdm_cTestSeams::PretendScreenDepth(8);
        sdm_cOffscreenHostWindow window;
        sdm_cDisplayDx display(2, nullptr, false);
        EXPECT_FALSE(display.attach(&window));
        // The refused display leaves the pretended depth of 8 in force, and the buffer gets a
        // device of its own, so the load fails on the depth and not for want of a device.
        CreateDevice();
        sdm_cWin32Pixels p(false, LogPath().c_str(), false);
        EXPECT_FALSE(p.loadPicture(path.c_str(), true, false, false, nullptr));
        EXPECT_EQ(LogText(), "sdm_cWin32Pixels::loadPicture() : Supports only 16 bit and 32 bit display");
        EXPECT_EQ(p.getPicture().width, 7) << "the new picture is kept";
        EXPECT_EQ(p.getWidth(), 0u) << "but no pixels were made";
    }
    sdm_cTestSeams::Reset();
    CreateDevice(); // the display released its device when it went
    std::remove(LogPath().c_str());
    sdm_cWin32Pixels p(false, LogPath().c_str(), false);
    // Here the depth is fine and the lock fails, after the picture has been decoded. The log
    // therefore has two lines, the surface's own and then the loader's, and the new picture is
    // kept.
    sdm_cTestSeams::Fail(sdm_eSeam::LockSurface, 1);
    EXPECT_FALSE(p.loadPicture(path.c_str(), true, false, false, nullptr));
    EXPECT_EQ(LogText(), "\tERROR...sdm_cPixelsDx::lockSurface() : Impossible de locker la surface.\n"
                         "sdm_cWin32Pixels::loadPicture() : Can't access to pixels (drawBegin() returned false)\n");
    EXPECT_EQ(p.getPicture().width, 7);
}

TEST_F(Win32PixelsTest, SetGeometryReleasesItsDrawingObjectsOnFailure)
{
    struct Case
    {
        sdm_eSeam seam;
        const char* line;
    };
    const Case cases[] = {
        {sdm_eSeam::GetDC, "sdm_cWin32Pixels::setGeometry() : Can't getDC()\n"},
        {sdm_eSeam::CreateCompatibleDC, "sdm_cWin32Pixels::setGeometry() : Can't create m_hCompatibleDC\n"},
        {sdm_eSeam::CreateCompatibleBitmap, "sdm_cWin32Pixels::setGeometry() : Can't create m_hCompatibleBitmap\n"},
    };
    for (const Case& c : cases) {
        std::remove(LogPath().c_str());
        sdm_cWin32Pixels p(false, LogPath().c_str(), false);
        // The simulated failure hits the first setGeometry only: the later calls in this round
        // succeed without a Reset.
        sdm_cTestSeams::Fail(c.seam, 1);
        EXPECT_FALSE(p.setGeometry(8, 8, 32));
        EXPECT_EQ(LogText(), std::string(c.line) + "sdm_cWin32Pixels::setGeometry() : bBool = false\n");
        EXPECT_FALSE(p.hasCompatibleDC());
        EXPECT_NE(p.m_pddSurface, nullptr) << "the surface is kept";
        EXPECT_TRUE(p.clear(0, 0, 0));
        EXPECT_NE(p.drawBegin(), nullptr) << "and not left busy";
        p.drawEnd();
        // Remembered to show that a repeat with the same size and depth reuses the surface. The
        // call with width 9 changes the geometry, so nothing is claimed about its surface.
        const sdm_cSurface* surface = p.m_pddSurface.get();
        EXPECT_TRUE(p.setGeometry(8, 8, 32));
        EXPECT_TRUE(p.hasCompatibleDC()) << "the same geometry again makes the drawing objects it lacks";
        EXPECT_EQ(p.m_pddSurface.get(), surface) << "on the surface it kept";
        EXPECT_TRUE(p.setGeometry(9, 8, 32));
        EXPECT_TRUE(p.hasCompatibleDC());
    }
}

} // namespace
