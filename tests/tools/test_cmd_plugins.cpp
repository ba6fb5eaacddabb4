/*
 * Runs qmtool's plugins and export commands against directories of small test libraries, some of
 * which throw, crash, exit or hang on purpose. A listing must name the libraries that can't be
 * read and still show the others; an export must turn a plugin's failure into status 1 and a
 * message. Most tests go through RunQmTool, which returns once the tool has ended, while the
 * interrupt test starts qmtool itself so that it can signal it while it runs. The library
 * directories come from build macros, and without them the tests that need them aren't compiled.
 */
#include "tests/support/tool_run_helpers.h"
#include "tests/tools/test_cmd_support.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#ifdef QM_TEST_PLUGIN_DIR
namespace {

// File names are appended directly, so the macro's value has to end in a slash.
const std::string kPluginDir = QM_TEST_PLUGIN_DIR;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(QmToolPluginsTest, ListsEveryReadableLibraryWithNameTypeAndVersion)
{
    const ToolRun run = RunQmTool({"plugins", "--dir", kPluginDir});
    // Libraries that cannot be read say why and make the status 1; the others are still listed.
    EXPECT_EQ(run.exitCode, 1);
    // Each pattern runs from the file name to the newline, so all four columns are checked. A type
    // with a known name is printed by that name and another as its number, and a version of -1
    // appears as its 32 bits, 0xFFFFFFFF.
    for (const char* line : {"version_0xff.so\tversion_0xff\tExporter\t0xFF\n", "type_1.so\ttype_1\t1\t0x100\n",
                             "version_minus_1.so\tversion_minus_1\tExporter\t0xFFFFFFFF\n",
                             "host_reader.so\tHost reader\tExporter\t0x100\n"})
        EXPECT_TRUE(Contains(run.out, line)) << line << run.out;
    // A refused library may appear on standard error only, never as a row of the listing.
    EXPECT_FALSE(Contains(run.out, "version_257")) << run.out;
    EXPECT_TRUE(Contains(run.err, "ERROR : Plugin version is more recent than the application ! Please update. : \n\n" +
                                      kPluginDir + "version_257.so"))
        << run.err;
    EXPECT_TRUE(Contains(run.err, "ERROR : Can't load DLL : " + kPluginDir + "not_a_library.so")) << run.err;
}

TEST(QmToolPluginsTest, JsonListsTheSameLibraries)
{
    // The directory is given without its final slash, and the tool is expected to add it. It holds
    // one readable library, so the status is 0 and the output can be compared whole.
    const ToolRun run = RunQmTool({"plugins", "--dir", kPluginDir + "readers", "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "{\"directory\":\"" + kPluginDir + "readers/\",\"plugins\":[{\"file\":\"host_reader.so\",\"path\":\"" +
                           kPluginDir + "readers/host_reader.so\",\"name\":\"Host reader\",\"type\":0,\"typeName\":"
                           "\"Exporter\",\"version\":\"0x100\"}]}\n");
}

TEST(QmToolExportTest, RunsThePluginOnTheWorkspaceWithTheGivenTarget)
{
    SampleWorkspace sample;
    const std::string target = sample.dir.Path("seen.txt");
    const ToolRun run = RunQmTool({"export", sample.path, "--plugin", kPluginDir + "readers/host_reader.so", "-o", target});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The plugin writes down what it could read from the workspace, and the test checks that
    // report. If the plugin wrote nothing, the text stays empty and each part below fails.
    std::ifstream in(target);
    std::stringstream seen;
    seen << in.rdbuf();
    // World's fields have two entries each, numbered 0 and 1. Entry 2 is thus one past the end,
    // and asking for it must be refused.
    for (const char* part : {"tilesets 2\n", "layers 2\n", "layer 1 Trees 2x1 ", "maps 2\n", "map 0 World fields 2\n",
                             "    entry 0 visible 0 at 0,0 layer Trees\n", "    entry 2 refused kept\n"})
        EXPECT_TRUE(Contains(seen.str(), part)) << part << seen.str();
}

TEST(QmToolExportTest, FailuresExitOneWithTheirMessages)
{
    SampleWorkspace sample;
    const std::string target = sample.dir.Path("out.xyz");
    const struct
    {
        std::string plugin;
        std::string message;
    } cases[] = {
        {kPluginDir + "failing_export.so", "ERROR : Can't export data"},
        {kPluginDir + "type_1.so", "ERROR : Can't export data"},
        {kPluginDir + "null_exporter.so", "ERROR : CQMPluginDescriptor::CreateObject() returned NULL"},
        {"no_such_plugin", "ERROR : No plugin called no_such_plugin in "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plugin);
        const ToolRun run = RunQmTool({"export", sample.path, "--plugin", c.plugin, "-o", target});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    }
    // Leaving out --plugin is a mistake in the command line, not a failed export, hence status 2.
    const ToolRun usage = RunQmTool({"export", sample.path, "-o", target});
    EXPECT_EQ(usage.exitCode, 2);
}

#ifdef QM_HOSTILE_PLUGIN_DIR
const std::string kHostileDir = QM_HOSTILE_PLUGIN_DIR;

// Counts newlines, so a last line without one isn't counted.
size_t LineCount(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

// How many messages qmtool printed (a crashing plugin may print its own lines, a sanitizer's report).
size_t MessageCount(const std::string& err)
{
    size_t count = 0;
    // The search resumes one character after each hit, and reaching npos ends the loop; a text
    // without the prefix gives 0.
    for (size_t at = err.find("Quillmere: "); at != std::string::npos; at = err.find("Quillmere: ", at + 1)) ++count;
    return count;
}

TEST(QmToolPluginsTest, LibrariesThatThrowCrashOrHangWhileReadAreNamedAndTheOthersListed)
{
    const ToolRun run = RunQmTool({"plugins", "--dir", kHostileDir, "--timeout", "2"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    for (const char* library : {"abort_export", "exit_export", "hang_export", "null_write_export", "throw_create",
                                "throw_export", "throw_extension", "throw_filter"})
        EXPECT_TRUE(Contains(run.out, std::string(library) + ".so\t" + library + "\tExporter\t0x100\n")) << library;
    // Together with the loop above, exactly 8 lines means that each of the 8 libraries is listed
    // once and nothing else is.
    EXPECT_EQ(LineCount(run.out), 8u) << run.out;
    for (const char* library : {"abort_constructor", "hang_name", "null_write_constructor", "throw_entry", "throw_name",
                                "throw_type", "throw_version"})
        EXPECT_TRUE(Contains(run.err, "ERROR : Can't load DLL : " + kHostileDir + library + ".so\n")) << library << run.err;
    // One message for each of the 7 libraries, so a crash or a hang neither goes unreported nor is
    // reported twice.
    EXPECT_EQ(MessageCount(run.err), 7u) << run.err;
}

TEST(QmToolExportTest, APluginThatThrowsCrashesExitsOrHangsGivesStatusOneAndAMessage)
{
    SampleWorkspace sample;
    const std::string target = sample.dir.Path("out.xyz");
    const std::string process = "ERROR : The plugin's process ";
    const struct
    {
        const char* library;
        int exitCode;
        std::string message; // "" for none
    } cases[] = {
        {"throw_name.so", 0, ""}, // an export with a target given never asks these
        {"hang_name.so", 0, ""},
        {"throw_extension.so", 0, ""},
        {"throw_filter.so", 0, ""},
        {"throw_type.so", 1, "Quillmere: ERROR : Can't export data\n"},
        {"throw_version.so", 1, "ERROR : Can't load DLL : " + kHostileDir + "throw_version.so\n"},
        {"throw_entry.so", 1, "ERROR : Can't load DLL : " + kHostileDir + "throw_entry.so\n"},
        {"throw_create.so", 1, "Quillmere: ERROR : Can't export data\n"},
        {"throw_export.so", 1, "Quillmere: ERROR : Can't export data\n"},
        {"null_write_export.so", 1, process},
        {"abort_export.so", 1, process + "was killed by signal 6 (Aborted) without an answer\n"},
        {"exit_export.so", 1, process + "exited with status 3 without an answer\n"},
        {"hang_export.so", 1, process + "was stopped before it finished\n"},
        {"null_write_constructor.so", 1, process},
        {"abort_constructor.so", 1, process + "was killed by signal 6 (Aborted) without an answer\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        // The target is shared by the rows, so a file left by an earlier export could otherwise
        // pass for this one's.
        std::filesystem::remove(target);
        const ToolRun run = RunQmTool({"export", sample.path, "--plugin", kHostileDir + c.library, "-o", target, "--timeout", "2"});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        if (c.exitCode == 0) {
            // Dropping the 3 characters of ".so" gives the name the plugin is expected to write:
            // throw_name.so has 13 characters, leaving the 10 of throw_name.
            EXPECT_EQ(ReadWholeFile(target), std::string(c.library).substr(0, std::strlen(c.library) - 3) + ": 2 layers\n");
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
            EXPECT_TRUE(Contains(run.err, "Quillmere: ERROR : Can't export data\n")) << run.err;
        }
    }
}

// The state letter of a process from /proc ('Z' for one that ended and waits to be reaped), or 0
// when there is no such process.
char ProcessState(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return 0;
    // The command name stands in parentheses and may itself contain spaces or a closing one, so
    // the last ')' is the one that ends it. In "42 (a) b) S" that is index 8, and the state is two
    // further on, at index 10.
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
}

TEST(QmToolExportTest, CtrlCEndsAHangingExportAndThePluginsProcessWithIt)
{
    SampleWorkspace sample;
    const std::string log = sample.dir.Path("log");
    QProcess qmtool;
    // Starts from the system's environment because setting a process environment replaces the
    // inherited one as a whole.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QM_TEST_PLUGIN_LOG"), QString::fromStdString(log));
    qmtool.setProcessEnvironment(environment);
    qmtool.start(QString::fromStdString(std::string(QM_BINARY_DIR) + "/tools/qmtool"),
                 {QStringLiteral("export"), QString::fromStdString(sample.path), QStringLiteral("--plugin"),
                  QString::fromStdString(kHostileDir + "hang_export.so"), QStringLiteral("-o"),
                  QString::fromStdString(sample.dir.Path("out.xyz"))});
    ASSERT_TRUE(qmtool.waitForStarted());
    // The plugin's process says its id once it is exporting, then waits for ever.
    int pluginPid = 0;
    // Polls the log for up to 400 x 50 ms = 20 seconds. Waiting on qmtool serves as the pause; the
    // number starts 5 characters after the match, the length of " pid ".
    for (int i = 0; i < 400 && !pluginPid; ++i) {
        qmtool.waitForFinished(50);
        const std::string said = ReadWholeFile(log);
        const size_t at = said.find(" pid ");
        if (at != std::string::npos) pluginPid = std::atoi(said.c_str() + at + 5);
    }
    // Without this stop, an id of 0 would have no entry in /proc and would later count as a
    // process that has gone.
    ASSERT_GT(pluginPid, 0);
    EXPECT_EQ(qmtool.state(), QProcess::Running);

    // The signal goes to qmtool alone, whereas a terminal sends Ctrl+C to the whole foreground
    // group. The plugin's process must therefore end as a consequence of qmtool's end.
    ASSERT_EQ(::kill(pid_t(qmtool.processId()), SIGINT), 0);
    ASSERT_TRUE(qmtool.waitForFinished(20000));
    EXPECT_EQ(qmtool.exitStatus(), QProcess::CrashExit); // ended by the interrupt, as a user expects
    // qmtool has ended: waiting on it returns at once, so the plugin's process is given real time.
    bool gone = false;
    for (int i = 0; i < 400 && !gone; ++i) {
        const char state = ProcessState(pluginPid);
        // A zombie counts as gone: it no longer runs and only waits for its parent to collect its
        // status.
        gone = state == 0 || state == 'Z';
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(gone) << "the plugin's process " << pluginPid << " still runs";
}
#endif

} // namespace
#endif
