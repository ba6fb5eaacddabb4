#include "tests/support/tool_run_helpers.h"
#include "tests/tools/test_cmd_support.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#ifdef QM_TEST_PLUGIN_DIR
namespace {

const std::string kPluginDir = QM_TEST_PLUGIN_DIR;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(QmToolPluginsTest, ListsEveryReadableLibraryWithNameTypeAndVersion)
{
    const ToolRun run = RunQmTool({"plugins", "--dir", kPluginDir});
    // Libraries that cannot be read say why and make the status 1; the others are still listed.
    EXPECT_EQ(run.exitCode, 1);
    for (const char* line : {"version_0xff.so\tversion_0xff\tExporter\t0xFF\n", "type_1.so\ttype_1\t1\t0x100\n",
                             "version_minus_1.so\tversion_minus_1\tExporter\t0xFFFFFFFF\n",
                             "host_reader.so\tHost reader\tExporter\t0x100\n"})
        EXPECT_TRUE(Contains(run.out, line)) << line << run.out;
    EXPECT_FALSE(Contains(run.out, "version_257")) << run.out;
    EXPECT_TRUE(Contains(run.err, "ERROR : Plugin version is more recent than the application ! Please update. : \n\n" +
                                      kPluginDir + "version_257.so"))
        << run.err;
    EXPECT_TRUE(Contains(run.err, "ERROR : Can't load DLL : " + kPluginDir + "not_a_library.so")) << run.err;
}

TEST(QmToolPluginsTest, JsonListsTheSameLibraries)
{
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
    std::ifstream in(target);
    std::stringstream seen;
    seen << in.rdbuf();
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
    const ToolRun usage = RunQmTool({"export", sample.path, "-o", target});
    EXPECT_EQ(usage.exitCode, 2);
}

} // namespace
#endif
