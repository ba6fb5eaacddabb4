#pragma once
#include "display/device.h"
#include "display/pixels_dx.h"
#include "display/test_seams.h"
#include "tests/support/temp_dir_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Every display test starts with no device and no seam set, and leaves none behind.
class DisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sdm_cTestSeams::Reset();
        sdm_cDevice::Release();
    }
    void TearDown() override
    {
        sdm_cTestSeams::Reset();
        sdm_cDevice::Release();
    }
    static void CreateDevice() { ASSERT_EQ(sdm_cDevice::Create(), SDM_OK); }

    // A log file in this test's scratch directory, and what has been written to it.
    std::string LogPath() const { return m_dir.Path("trace.log"); }
    std::string LogText() const { return ReadWholeFile(LogPath()); }

    CTestTempDir m_dir;
};

// Raw pixel of a buffer, read straight from its memory.
std::uint32_t RawPixel(const sdm_cPixelsDx& pixels, unsigned x, unsigned y);
void SetRawPixel(sdm_cPixelsDx& pixels, unsigned x, unsigned y, std::uint32_t value);
// The buffer's pixels as a row-major list (for comparing whole small buffers).
std::vector<std::uint32_t> RawPixels(const sdm_cPixelsDx& pixels);
// Fills the buffer so that every pixel holds its own number (1 + x + y * width).
void NumberPixels(sdm_cPixelsDx& pixels);

// A PCX file built in memory, for cases no painting program writes.
struct PcxRecipe
{
    std::uint8_t manufacturer = 10;
    std::int8_t version = 5;
    std::uint8_t encoding = 1;
    std::int8_t bitsPerPixel = 8;
    std::int16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    std::uint16_t bytesPerLine = 0; // 0: the width
    std::uint8_t planes = 1;
    std::vector<std::uint8_t> lines;      // decoded scan lines, run-length encoded when encoding is 1
    std::vector<std::uint8_t> rawData;    // used instead of lines when not empty (written as is)
    bool paletteBlock = true;
    std::uint8_t paletteMarker = 12;
    std::vector<std::uint8_t> palette;    // 768 bytes; empty: grey ramp
};
std::string BuildPcx(const PcxRecipe& recipe);
std::vector<std::uint8_t> EncodeRunLength(const std::vector<std::uint8_t>& bytes);
