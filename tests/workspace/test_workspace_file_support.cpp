/*
 * Sets up and takes down the surroundings of a workspace test and turns the map editor's state
 * into text. SetUp wraps the fixture's own recording and scripted services in scopes, attaches a
 * display to a small offscreen window and points the history at the fixture's flag before it
 * empties the editor. TearDown goes back in the opposite direction, because the services and the
 * flag belong to a fixture that is gone after the test. DescribeWorkspace takes no argument: it
 * walks the tile set, layer and map registries by index, so its text also depends on the order of
 * their entries.
 */
#include "tests/workspace/test_workspace_file_support.h"

#include "display/test_seams.h"
#include "foundation/heap.h"
#include "history/workspace_history.h"
#include "mapeditor/map_field.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/tile_map_registry.h"
#include "mapeditor/tile_set_registry.h"
#include "workspace/chunk_file.h"

#include <cstdio>
#include <filesystem>

void WorkspaceTest::SetUp()
{
    // A failure here skips the test body, but TearDown still runs, with scopes and display that
    // are null; resetting those does nothing.
    ASSERT_TRUE(temp.IsValid());
    m_messageScope = std::make_unique<CScopedMessageService>(&messages);
    m_watchScope = std::make_unique<CScopedFileWatchList>(&watchList);
    m_dialogScope = std::make_unique<CScopedFileDialogService>(&dialogs);
    sdm_cTestSeams::Reset();
    m_display = std::make_unique<sdm_cDisplayDx>(2, nullptr, false);
    ASSERT_TRUE(m_display->attach(&m_window));
    GetWorkspaceHistory().Reset();
    GetWorkspaceHistory().SetModifiedFlag(&modified);
    page.ResetMapEditor();
    // Comes after the reset, so that notices recorded during it are dropped too.
    page.ClearRecordedNotices();
}

void WorkspaceTest::TearDown()
{
    // A test may end early with a simulated failure still armed, so both are switched off before
    // the cleanup does any work.
    QmHeapFailAfter(-1);
    CChunkFile::SimulateDiskFull(-1);
    GetWorkspaceHistory().Reset();
    GetWorkspaceHistory().SetModifiedFlag(nullptr);
    page.ResetMapEditor();
    m_display.reset();
    sdm_cTestSeams::Reset();
    m_dialogScope.reset();
    m_watchScope.reset();
    m_messageScope.reset();
}

std::string WorkspaceTest::CopyPicture(const std::string& fixture, const std::string& name) const
{
    std::string target = temp.Path(name);
    // Without overwrite_existing, copy_file would throw when a test copies a second picture to the
    // same name.
    std::filesystem::copy_file(TestDataPath(fixture), target, std::filesystem::copy_options::overwrite_existing);
    return target;
}

void WorkspaceTest::Import(const std::string& path)
{
    // The assertion returns from Import only; the calling test goes on unless it checks for a
    // fatal failure itself.
    ASSERT_TRUE(page.ImportTiles(path.c_str())) << path;
}

std::vector<std::string> WorkspaceTest::MessageTexts() const
{
    std::vector<std::string> texts;
    for (const UserMessage& message : messages.Messages()) texts.push_back(message.text);
    return texts;
}

std::string DescribeWorkspace()
{
    std::string text;
    // Holds just the formatted numbers, whose longest line stays below 64 characters; names of any
    // length are appended as strings.
    char buffer[64];
    for (int32_t i = 0; i < GetTileSetCount(); ++i) {
        const CStringBuf name = GetTileSet(i)->GetFileName();
        text += std::string("tiles ") + name.TextOrEmpty() + "\n";
    }
    for (int32_t i = 0; i < GetMapLayerCount(); ++i) {
        const CMapLayer* layer = GetMapLayer(i);
        std::snprintf(buffer, sizeof buffer, " %dx%d", layer->GetWidth(), layer->GetHeight());
        text += std::string("layer ") + layer->GetName() + buffer + "\n";
        for (int32_t l = 0; l < layer->GetHeight(); ++l) {
            for (int32_t c = 0; c < layer->GetWidth(); ++c) {
                const CMapCell cell = layer->GetCell(c, l);
                std::snprintf(buffer, sizeof buffer, " %08x:%08x", cell.word0, cell.word1);
                text += buffer;
            }
            text += "\n";
        }
    }
    for (int32_t i = 0; i < GetTileMapCount(); ++i) {
        CTileMap* map = GetTileMap(i);
        // Starts at -1 so that a value GetActiveEntry leaves alone prints as -1.
        int32_t field = -1, entry = -1;
        map->GetActiveEntry(field, entry);
        std::snprintf(buffer, sizeof buffer, " active %d,%d", field, entry);
        text += std::string("map ") + map->GetName() + buffer + "\n";
        for (int32_t f = 0; f < map->GetFieldCount(); ++f) {
            text += " field\n";
            const CMapField* mapField = map->GetField(f);
            for (int32_t e = 0; e < mapField->GetEntryCount(); ++e) {
                const CMapFieldEntry* mapEntry = mapField->GetEntry(e);
                std::snprintf(buffer, sizeof buffer, "  entry %d %d,%d ", int(mapEntry->visible), mapEntry->x, mapEntry->y);
                text += buffer + std::string(mapEntry->GetLayerName()) + "\n";
            }
        }
    }
    return text;
}
