/*
 * Builds a folder of links, pipes and a device under a temporary directory and checks that the
 * plugin scan and the plugin loader agree on what may be opened. SetUp lays out the tree. One test
 * compares the scan's list with the loader's verdict on each entry, and the other hands the paths
 * left out of the list straight to the three loader calls. Both read the recorded messages to see
 * what the user was told.
 */
#include "plugins/plugin_library_scan.h"
#include "plugins/plugin_loader.h"
#include "tests/support/service_scope_helpers.h"
#include "tests/support/temp_dir_helpers.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// A plugin folder holding one good library (linked), a pipe and a device named like libraries,
// links that lead nowhere, to a folder, and one in a folder inside it. Loading a pipe as a library
// would wait for a writer for ever.
class PluginLibraryScanTest : public ::testing::Test, protected CTestServices
{
protected:
    void SetUp() override
    {
        fs::create_directories(Dir() + "sub");
        fs::create_directories(temp.Path("folder"));
        fs::create_symlink(std::string(QM_TEST_PLUGIN_DIR) + "version_256.so", Dir() + "good.so");
        // A fatal failure in SetUp keeps the test body from running on a half-built folder.
        ASSERT_EQ(::mkfifo((Dir() + "pipe.so").c_str(), 0600), 0);
        ASSERT_EQ(::mkfifo((Dir() + "sub/pipe.so").c_str(), 0600), 0);
        fs::create_symlink("/dev/null", Dir() + "device.so");
        fs::create_symlink(temp.Path("nowhere/x.so"), Dir() + "dangling.so");
        // A link to itself: resolving it ends in an error, not in a missing target.
        fs::create_symlink(Dir() + "loop.so", Dir() + "loop.so");
        fs::create_symlink(temp.Path("folder"), Dir() + "folder.so");
        fs::create_symlink(Dir() + "pipe.so", Dir() + "sub/to_pipe.so");
        // A link to a link: it reaches the real library through good.so.
        fs::create_symlink(Dir() + "good.so", Dir() + "sub/inner.so");
    }
    std::string Dir() const { return temp.Path("Plugins") + "/"; }

    CTestTempDir temp;
};

TEST_F(PluginLibraryScanTest, OnlyRegularFilesAreLibrariesAndLinksThatLeadNowhereAreNamed)
{
    std::vector<std::string> found;
    for (const PluginLibrary& library : FindPluginLibraries(Dir().c_str())) found.push_back(library.Path());
    // Order counts here, and the pipes, the device and the folder link must be absent.
    EXPECT_EQ(found, (std::vector<std::string>{Dir() + "dangling.so", Dir() + "good.so", Dir() + "loop.so",
                                               Dir() + "sub/inner.so"}));
    EXPECT_EQ(messages.Count(), 0u);

    const struct
    {
        const char* library;
        bool read;
    } cases[] = {{"good.so", true}, {"sub/inner.so", true}, {"dangling.so", false}, {"loop.so", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        // The recorder adds up over calls, so it is emptied for the count to cover this library
        // alone.
        messages.Clear();
        CPluginInfo info;
        EXPECT_EQ(GetPluginInfo((Dir() + c.library).c_str(), info), c.read);
        EXPECT_EQ(messages.Count(), c.read ? 0u : 1u);
        if (!c.read) {
            EXPECT_EQ(messages.Last().text, "ERROR : Can't load DLL : " + Dir() + c.library);
        }
    }
}

TEST_F(PluginLibraryScanTest, APipeOrDeviceGivenByPathIsNeverOpened)
{
    const std::string target = temp.Path("out.xyz");
    for (const char* library : {"pipe.so", "sub/to_pipe.so", "device.so", "folder.so"}) {
        SCOPED_TRACE(library);
        const std::string path = Dir() + library;
        const std::string message = "ERROR : Can't load DLL : " + path;
        messages.Clear();
        EXPECT_EQ(LoadPlugin(path.c_str()), nullptr);
        CPluginInfo info;
        EXPECT_FALSE(GetPluginInfo(path.c_str(), info));
        EXPECT_FALSE(ExportWithPlugin(path.c_str(), target.c_str()));
        std::vector<std::string> texts;
        for (const UserMessage& shown : messages.Messages()) texts.push_back(shown.text);
        // Each of the three calls reports its own refusal, so the same text stands three times.
        EXPECT_EQ(texts, (std::vector<std::string>{message, message, message}));
    }
}

} // namespace
