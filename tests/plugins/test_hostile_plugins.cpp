// Plugins that throw, crash, exit or hang in one call each: reading and exporting with them fails with
// the loader's or the export's message, and this process goes on.
#include "plugins/blocking_plugin_wait.h"
#include "plugins/plugin_loader.h"
#include "tests/support/service_scope_helpers.h"
#include "tests/support/temp_dir_helpers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Library names are appended directly, so the build has to define the directory with its trailing
// slash.
const std::string kHostileDir = QM_HOSTILE_PLUGIN_DIR;

std::string LoadMessage(const std::string& path) { return "ERROR : Can't load DLL : " + path; }

class HostilePluginsTest : public ::testing::Test, protected CTestServices
{
protected:
    void SetUp() override
    {
        // The log path travels in the environment, which child processes inherit, so plugin code
        // can find it there as well.
        setenv("QM_TEST_PLUGIN_LOG", temp.Path("log").c_str(), 1);
        // Shortens the wait for the libraries that hang while being read. The setting outlives the
        // fixture, which is why TearDown puts five seconds back.
        SetPluginProbeTimeout(std::chrono::seconds(2));
    }
    void TearDown() override
    {
        SetPluginProbeTimeout(std::chrono::seconds(5));
        unsetenv("QM_TEST_PLUGIN_LOG");
    }
    // Reduces the recorded messages to their texts, in order, so that a comparison also shows
    // extra or missing ones.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const UserMessage& message : messages.Messages()) texts.push_back(message.text);
        return texts;
    }

    CTestTempDir temp;
};

TEST_F(HostilePluginsTest, ReadingALibraryThatThrowsCrashesOrHangsGivesItsLoadingMessage)
{
    // A fault in the name, type, version, entry point or a constructor spoils the reading. Faults
    // that lie in creating or exporting do not, so those libraries still give their details.
    const struct
    {
        const char* library;
        bool read;
    } cases[] = {
        {"throw_name.so", false},        {"throw_type.so", false},          {"throw_version.so", false},
        {"throw_entry.so", false},       {"null_write_constructor.so", false}, {"abort_constructor.so", false},
        {"hang_name.so", false},         {"throw_create.so", true},         {"throw_export.so", true},
        {"null_write_export.so", true},  {"hang_export.so", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        messages.Clear();
        const std::string path = kHostileDir + c.library;
        CPluginInfo info;
        // A marker value that shows whether a failed reading touched the caller's record.
        info.version = 77;
        EXPECT_EQ(GetPluginInfo(path.c_str(), info), c.read);
        // Reading the details must not leave the library loaded here, whether it worked or not.
        EXPECT_FALSE(IsPluginLoaded());
        if (c.read) {
            // Each library that can be read names itself after its file, without the ending.
            EXPECT_EQ(std::string(info.name.TextOrEmpty()) + ".so", c.library);
            EXPECT_EQ(info.version, QM_PLUGIN_VERSION);
            EXPECT_EQ(info.type, QM_PLUGIN_TYPE_EXPORTER);
            EXPECT_EQ(Texts(), std::vector<std::string>{});
        } else {
            EXPECT_EQ(info.version, 77); // left as it was
            EXPECT_EQ(Texts(), std::vector<std::string>{LoadMessage(path)});
        }
    }
}

// What one export is expected to leave behind: its result, the loader's message, the target's
// content and the reason given. A false result with an empty failure means that the child did
// answer, and its answer was no.
struct ExportCase
{
    const char* library;
    bool result;
    bool loadMessage; // the loader's message comes first
    bool written;     // the target holds what the plugin writes
    const char* failure; // part of why the child gave no answer; "" when it answered
};

TEST_F(HostilePluginsTest, AnExportThatThrowsCrashesExitsOrHangsFailsAndThisProcessGoesOn)
{
    // The loader's message is expected only where the version or the entry point throws. A crash
    // or a stop inside a constructor ends the child before it can report, so it shows up in the
    // failure text instead.
    const ExportCase cases[] = {
        {"throw_name.so", true, false, true, ""}, // the export never asks for the name
        {"hang_name.so", true, false, true, ""},
        {"throw_type.so", false, false, false, ""},
        {"throw_version.so", false, true, false, ""},
        {"throw_entry.so", false, true, false, ""},
        {"throw_create.so", false, false, false, ""},
        {"throw_extension.so", false, false, false, ""},
        {"throw_filter.so", false, false, false, ""},
        {"throw_export.so", false, false, false, ""},
        {"null_write_export.so", false, false, false, "The plugin's process "},
        {"abort_export.so", false, false, false, "The plugin's process was killed by signal 6 (Aborted) without an answer"},
        {"exit_export.so", false, false, false, "The plugin's process exited with status 3 without an answer"},
        {"hang_export.so", false, false, false, "The plugin's process was stopped before it finished"},
        {"null_write_constructor.so", false, false, false, "The plugin's process "},
        {"abort_constructor.so", false, false, false, "The plugin's process was killed by signal 6 (Aborted) without an answer"},
    };
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.library);
        messages.Clear();
        dialogs.requests.clear();
        // Each library gets a target of its own, so a file written by an earlier case cannot pass
        // for this one's output.
        const std::string target = temp.Path(std::string(c.library) + ".xyz");
        // ExportWithPlugin gets no target below, so the path has to come from the save dialog, and
        // this queues its answer.
        dialogs.saveAnswers = {target};
        const std::string path = kHostileDir + c.library;
        // Limits how long a hanging export may hold up the test before its process is stopped.
        CBlockingPluginWait wait(std::chrono::seconds(2));
        std::string failure;
        EXPECT_EQ(ExportWithPlugin(path.c_str(), nullptr, &wait, &failure), c.result);
        EXPECT_FALSE(IsPluginLoaded());
        EXPECT_EQ(Texts(), c.loadMessage ? std::vector<std::string>{LoadMessage(path)} : std::vector<std::string>{});
        // The plugin writes its name without the three characters of ".so", so throw_name.so
        // leaves "throw_name: 0 layers". A target that was not written is expected to read as
        // empty.
        EXPECT_EQ(ReadWholeFile(target), c.written ? std::string(c.library, std::strlen(c.library) - 3) + ": 0 layers\n" : "");
        if (*c.failure) {
            // rfind from position 0 can match only at the start, so this is a prefix test. The
            // null-write cases give just the common beginning and leave open how the process
            // ended.
            EXPECT_EQ(failure.rfind(c.failure, 0), 0u) << failure;
        } else {
            EXPECT_EQ(failure, "");
        }
    }
}

// The calls made in this process (the child's side of the above) stop what the plugin throws.
TEST_F(HostilePluginsTest, InThisProcessWhatAPluginThrowsStopsAtTheCall)
{
    // Only libraries that throw are listed: one that crashes, exits or hangs would take this test
    // process with it, as no child stands between them here.
    const struct
    {
        const char* library;
        bool loads;
    } cases[] = {{"throw_entry.so", false},     {"throw_version.so", false}, {"throw_type.so", true},
                 {"throw_create.so", true},     {"throw_extension.so", true}, {"throw_filter.so", true},
                 {"throw_export.so", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        messages.Clear();
        dialogs.saveAnswers = {temp.Path("out.xyz")};
        const std::string path = kHostileDir + c.library;
        QmPlugin::CQMPluginDescriptor* descriptor = LoadPlugin(path.c_str());
        ASSERT_EQ(descriptor != nullptr, c.loads);
        if (descriptor) {
            EXPECT_FALSE(RunPluginExport(descriptor));
            // A plugin that loads and then throws makes the export return false without showing a
            // message; the loader's text belongs to a failed load only.
            EXPECT_EQ(Texts(), std::vector<std::string>{});
        } else {
            EXPECT_EQ(Texts(), std::vector<std::string>{LoadMessage(path)});
        }
        // Runs after failed loads too, so each case starts with no plugin loaded.
        UnloadPlugin();
    }
}

} // namespace
