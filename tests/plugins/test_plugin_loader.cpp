/*
 * Loads the libraries under QM_TEST_PLUGIN_DIR through the plugin loader and checks which it
 * accepts, what it reads from them and how an export runs. The loader's current library is shared
 * state: the tests ask for it with IsPluginLoaded, and TearDown unloads whatever is left. A plugin
 * writes what it was asked to a log named by an environment variable, which the export test reads
 * back. Messages are recorded and save dialogs answered from a queue, so both must be emptied
 * between the rows of a table.
 */
#include "plugins/plugin_loader.h"
#include "tests/support/service_scope_helpers.h"
#include "tests/support/temp_dir_helpers.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

std::string PluginPath(const std::string& name) { return std::string(QM_TEST_PLUGIN_DIR) + name; }

// A file that cannot be opened gives "", so a log that no plugin wrote compares equal to an empty
// expectation.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class PluginLoaderTest : public ::testing::Test, protected CTestServices
{
protected:
    void SetUp() override { setenv("QM_TEST_PLUGIN_LOG", temp.Path("log").c_str(), 1); }
    void TearDown() override
    {
        // Some tests end with a library loaded, and a failed ASSERT can leave one too. It is
        // unloaded here while the log variable is still set.
        UnloadPlugin();
        unsetenv("QM_TEST_PLUGIN_LOG");
    }
    std::string Log() const { return ReadFile(temp.Path("log")); }

    CTestTempDir temp;
};

struct LoadCase
{
    const char* library;
    bool accepted;
    const char* message; // "" for none; {path} stands for the library's path
};

// text with its first token (e.g. "{path}") replaced by value.
std::string Replace(std::string text, const std::string& token, const std::string& value)
{
    const size_t at = text.find(token);
    // A text without the token comes back unchanged, so a message that names no path can go
    // through WithPath as well.
    return at == std::string::npos ? text : text.replace(at, token.size(), value);
}

std::string WithPath(const std::string& text, const std::string& path) { return Replace(text, "{path}", path); }

TEST_F(PluginLoaderTest, LoadAcceptsVersionsUpTo256SignedAndSaysWhyItRefusesTheRest)
{
    // The version is compared as a signed number: -1 is accepted, though as an unsigned value it
    // would be far above 256. 256 is the last accepted version and 257 the first refused.
    const LoadCase cases[] = {
        {"version_256.so", true, ""},
        {"version_minus_1.so", true, ""},
        {"type_1.so", true, ""},
        {"version_257.so", false, "ERROR : Plugin version is more recent than the application ! Please update. : \n\n{path}"},
        {"no_entry.so", false, "ERROR : Can't find ''GetPluginDescriptor'' function in plugin file :\n\n{path}"},
        {"null_descriptor.so", false, "ERROR : Plugin returned NULL descriptor"},
        {"not_a_library.so", false, "ERROR : Can't load DLL : {path}"},
        {"missing.so", false, "ERROR : Can't load DLL : {path}"},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.library);
        messages.Clear();
        const std::string path = PluginPath(c.library);
        QmPlugin::CQMPluginDescriptor* descriptor = LoadPlugin(path.c_str());
        EXPECT_EQ(descriptor != nullptr, c.accepted);
        // The first character of "" is the terminating zero, so this is true only for rows that
        // expect a message.
        if (*c.message) {
            ASSERT_EQ(messages.Count(), 1u);
            EXPECT_EQ(messages.Last().text, WithPath(c.message, path));
        } else {
            EXPECT_EQ(messages.Count(), 0u);
        }
        // A library that loaded stays loaded, refused or not, until it is unloaded.
        const bool opened = std::string(c.library) != "not_a_library.so" && std::string(c.library) != "missing.so";
        EXPECT_EQ(IsPluginLoaded(), opened);
        UnloadPlugin();
        EXPECT_FALSE(IsPluginLoaded());
    }
    messages.Clear();
    // A null path is refused without a message, unlike a path to a file that is not there.
    EXPECT_EQ(LoadPlugin(nullptr), nullptr);
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(PluginLoaderTest, LoadingAnotherPluginUnloadsTheFirst)
{
    QmPlugin::CQMPluginDescriptor* first = LoadPlugin(PluginPath("version_256.so").c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName(), "version_256");
    // The name of first is read before this call, because the descriptor comes from a library that
    // the next load replaces.
    QmPlugin::CQMPluginDescriptor* second = LoadPlugin(PluginPath("readers/host_reader.so").c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->GetName(), "Host reader");
}

TEST_F(PluginLoaderTest, InfoReadsTypeNameAndVersionAndUnloads)
{
    const struct
    {
        const char* library;
        int32_t type;
        int32_t version;
    } cases[] = {{"version_0xff.so", 0, 0xFF}, {"type_1.so", 1, 0x100}, {"version_minus_1.so", 0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        CPluginInfo info;
        const std::string path = PluginPath(c.library);
        ASSERT_TRUE(GetPluginInfo(path.c_str(), info));
        EXPECT_EQ(info.type, c.type);
        EXPECT_EQ(info.version, c.version);
        EXPECT_EQ(std::string(info.fileName.TextOrEmpty()), path);
        // The expected name is the file name without its last three characters: "version_0xff.so"
        // has 15, so 12 remain, "version_0xff".
        EXPECT_EQ(std::string(info.name.TextOrEmpty()), std::string(c.library).substr(0, std::strlen(c.library) - 3));
        EXPECT_FALSE(IsPluginLoaded());
    }
    CPluginInfo info;
    // 77 is a marker that none of the libraries here reports. Finding it again after the refused
    // call shows that a failure leaves info as it was.
    info.version = 77;
    EXPECT_FALSE(GetPluginInfo(PluginPath("version_257.so").c_str(), info));
    EXPECT_EQ(info.version, 77);
    EXPECT_FALSE(IsPluginLoaded());
    // Messages were not cleared in this test, so the one message is the refusal of version_257.so
    // and the three successful reads added none.
    EXPECT_EQ(messages.Count(), 1u);
}

struct ExportCase
{
    const char* library;
    bool answerDialog; // the save dialog is answered (else cancelled)
    bool result;
    const char* message;
    const char* log;     // what the plugin was asked, "{target}" for the answered path
};

TEST_F(PluginLoaderTest, ExportRunsTheExporterAndAlwaysReleasesItAndTheLibrary)
{
    // Cancelling the dialog counts as success, with an exporter created and released but nothing
    // exported. A failing export still releases its exporter. A null exporter leaves only
    // "create", as there is nothing to release, and the last two rows stop before any exporter is
    // asked for.
    const ExportCase cases[] = {
        {"version_256.so", true, true, "", "create\nexport {target}\nrelease\n"},
        {"version_256.so", false, true, "", "create\nrelease\n"},
        {"failing_export.so", true, false, "", "create\nexport {target}\nrelease\n"},
        {"null_exporter.so", true, false, "ERROR : CQMPluginDescriptor::CreateObject() returned NULL", "create\n"},
        {"type_1.so", true, false, "", ""},
        {"version_257.so", true, false, "ERROR : Plugin version is more recent than the application ! Please update. : \n\n{path}", ""},
    };
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(std::string(c.library) + (c.answerDialog ? " answered" : " cancelled"));
        messages.Clear();
        dialogs.requests.clear();
        // The log would otherwise still hold the lines of the previous row. In the first row there
        // is no file yet, and the error from remove is ignored.
        std::remove(temp.Path("log").c_str());
        const std::string target = temp.Path("out.xyz");
        std::remove(target.c_str());
        // With the queue left empty, the dialog is cancelled.
        if (c.answerDialog) dialogs.saveAnswers = {target};

        const std::string path = PluginPath(c.library);
        EXPECT_EQ(ExportWithPlugin(path.c_str()), c.result);
        EXPECT_FALSE(IsPluginLoaded());
        EXPECT_EQ(Log(), Replace(c.log, "{target}", target));
        if (*c.message) {
            ASSERT_EQ(messages.Count(), 1u);
            EXPECT_EQ(messages.Last().text, WithPath(c.message, path));
        } else {
            EXPECT_EQ(messages.Count(), 0u);
        }
        // A row that fails before the dialog opens does not use its answer, which would then go to
        // the next row.
        dialogs.saveAnswers.clear();
    }
}

TEST_F(PluginLoaderTest, TheSaveDialogProposesTheExtensionWithThePluginsFilter)
{
    dialogs.saveAnswers = {temp.Path("chosen.xyz")};
    ASSERT_TRUE(ExportWithPlugin(PluginPath("version_256.so").c_str()));
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].title, "Export");
    // The plugin's extension appears in three forms: as a pattern in the proposed name, bare as
    // the default suffix, and inside the filter, where ";;" separates the entries.
    EXPECT_EQ(dialogs.requests[0].initialName, "*.xyz");
    EXPECT_EQ(dialogs.requests[0].defaultSuffix, "xyz");
    EXPECT_EQ(dialogs.requests[0].filter, "Test data (*.xyz);;All Files (*)");
    // The content shows that the export went to the path the dialog answered.
    EXPECT_EQ(ReadFile(temp.Path("chosen.xyz")), "version_256: 0 layers\n");
}

TEST_F(PluginLoaderTest, AGivenTargetAsksNothing)
{
    ASSERT_TRUE(ExportWithPlugin(PluginPath("version_256.so").c_str(), temp.Path("given.xyz").c_str()));
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_EQ(ReadFile(temp.Path("given.xyz")), "version_256: 0 layers\n");
}

} // namespace
