/*
 * Tests the built plugin library from two sides. First it is loaded directly, and its descriptor
 * and the exporter that descriptor creates are questioned in place. Then qmtool has to find it,
 * both when listing plugins and when exporting a workspace, judged by exit code, output and the
 * file written.
 */
#include "plugins/plugin_loader.h"
#include "tests/exporters/tmx_test_workspace.h"
#include "tests/support/tool_run_helpers.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// The copy qmtool finds: the build puts every shipped plugin in Plugins/ beside it.
const std::string kPluginPath = std::string(QM_BINARY_DIR) + "/tools/Plugins/tmx.so";

TEST(TmxPlugin, DescribesItselfAsTheTiledExporterOfTmxFiles)
{
    QmPlugin::CQMPluginDescriptor* descriptor = LoadPlugin(kPluginPath.c_str());
    ASSERT_NE(descriptor, nullptr);
    EXPECT_STREQ(descriptor->GetName(), "Tiled map exporter");
    EXPECT_EQ(descriptor->GetType(), QM_PLUGIN_TYPE_EXPORTER);
    EXPECT_EQ(descriptor->GetVersion(), QM_PLUGIN_VERSION);
    QmPlugin::CQMExporter* exporter = descriptor->CreateObject();
    ASSERT_NE(exporter, nullptr);
    EXPECT_STREQ(exporter->GetExtension(), "tmx");
    EXPECT_STREQ(exporter->GetFilter(), "Tiled maps (*.tmx)|*.tmx|All Files (*.*)|*.*||");
    // Without a host or a target there is nothing to write.
    EXPECT_FALSE(exporter->Export(nullptr, nullptr));
    // The exporter goes back to the descriptor that made it, and before the unload, because the
    // code of both lives in the library.
    descriptor->ReleaseObject(exporter);
    UnloadPlugin();
}

TEST(TmxPlugin, QmToolListsItFromThePluginsFolderBesideIt)
{
    const ToolRun run = RunQmTool({"plugins"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("tmx.so\tTiled map exporter\tExporter\t0x100\n"), std::string::npos) << run.out;
}

TEST(TmxPlugin, QmToolExportFindsItByFileOrPluginName)
{
    TmxTestWorkspace workspace;
    const char* const names[] = {"tmx", "tmx.so", "Tiled map exporter"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // Each name gets its own target, such as "by tmx.so.tmx", so a file from an earlier round
        // cannot satisfy the check below.
        const std::string target = workspace.dir.Path(std::string("by ") + name + ".tmx");
        const ToolRun run = RunQmTool({"export", workspace.path, "--plugin", name, "-o", target});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(std::filesystem::is_regular_file(target));
    }
}

} // namespace
