#pragma once
#include "display/display_dx.h"
#include "display/offscreen_host_window.h"
#include "foundation/file_dialog_service.h"
#include "foundation/file_watch_list.h"
#include "foundation/recording_message_service.h"
#include "foundation/scripted_file_dialog_service.h"
#include "mapeditor/map_page_logic.h"
#include "tests/support/temp_dir_helpers.h"
#include "tests/workspace/workspace_file_bytes.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Every workspace test starts from an empty map editor behind a headless Maps page, with a fresh
// watch list, recorded messages, scripted dialogs (cancelling unless answered), an empty history
// and a 32-bit display so that tile pictures load as in the editor.
class WorkspaceTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Copies a tile picture from tests/data into the scratch directory under name; its path.
    std::string CopyPicture(const std::string& fixture, const std::string& name) const;
    // Imports the picture at path through the page; fails the test when it does not load.
    void Import(const std::string& path);
    // The scratch directory as the watch list stores it ("/tmp/.../").
    std::string TempDirectory() const { return temp.Path() + "/"; }
    // Texts of the messages shown so far.
    std::vector<std::string> MessageTexts() const;

    CTestTempDir temp;
    CRecordingMessageService messages;
    CFileWatchList watchList;
    CScriptedFileDialogService dialogs;
    CMapPageLogic page;
    bool modified = false;

private:
    std::unique_ptr<CScopedMessageService> m_messageScope;
    std::unique_ptr<CScopedFileWatchList> m_watchScope;
    std::unique_ptr<CScopedFileDialogService> m_dialogScope;
    sdm_cOffscreenHostWindow m_window{sdm_sRect{0, 0, 64, 64}};
    std::unique_ptr<sdm_cDisplayDx> m_display;
};

// The map editor's content as text, one line per tile set, layer (with its cells in hex), map,
// field and entry, so that two workspaces can be compared at a glance.
std::string DescribeWorkspace();
