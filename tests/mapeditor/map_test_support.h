#pragma once
#include "display/display_dx.h"
#include "display/offscreen_host_window.h"
#include "display/pixels_dx.h"
#include "foundation/file_watch_list.h"
#include "foundation/recording_message_service.h"
#include "mapeditor/map_layer.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// A layer from rows of labels: '.' is an empty cell, any other character c the block (0, c) of tile
// set 1, so that a grid reads back as the same text.
void FillLayer(CMapLayer& layer, const std::vector<std::string>& rows);
// The layer's cells as rows of labels joined by '/', e.g. "AB./CD.".
std::string Labels(const CMapLayer& layer);

// Every test of the models starts from an empty map editor: no tile sets, layers, maps or brush, the
// selections at their start values, a fresh watch list and a recording message service. The
// registries are emptied again afterwards.
class MapModelTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    CRecordingMessageService messages;
    CFileWatchList watchList;

private:
    std::unique_ptr<CScopedMessageService> m_messageScope;
    std::unique_ptr<CScopedFileWatchList> m_watchScope;
};

// Adds a display of 32 bits (an offscreen window), so that pictures load and layers render.
class MapDisplayTest : public MapModelTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A 32-bit buffer of width x height filled with colour (0xRRGGBB).
    std::unique_ptr<sdm_cPixelsDx> MakeBuffer(unsigned width, unsigned height, uint32_t colour, unsigned depth = 32);

    sdm_cOffscreenHostWindow window{sdm_sRect{0, 0, 64, 64}};
    std::unique_ptr<sdm_cDisplayDx> display;
};

// Raw pixels of a buffer read through direct access, row-major.
std::vector<uint32_t> ReadPixels(sdm_cPixelsDx& pixels);
uint32_t ReadPixel(sdm_cPixelsDx& pixels, unsigned x, unsigned y);

// A committed fixture under tests/data/mapeditor (or tests/data/<relative> for other folders).
std::string MapFixture(const std::string& name);
