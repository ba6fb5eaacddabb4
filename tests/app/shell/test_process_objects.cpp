/*
 * Checks that the application and plugin directories, read through free functions, hold what a
 * CProcessObjects was given only while that object lives.
 */
#include "app/shell/process_objects.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A null text becomes an empty string, because building a std::string from null is undefined.
std::string Text(const CStringBuf& text) { return text.Text() ? text.Text() : ""; }

TEST(ProcessObjectsTest, PluginsLiveInTheirFolderBesideTheProgram)
{
    struct Row
    {
        const char* applicationDirectory;
        const char* pluginDirectory;
    };
    const Row rows[] = {
        {"/opt/quillmere/bin/", "/opt/quillmere/bin/Plugins/"},
        {"./", "./Plugins/"},
    };
    EXPECT_EQ(Text(GetPluginDirectory()), "./");
    for (const Row& row : rows) {
        CProcessObjects objects;
        // Also shows that the previous row's object took its directories with it when it was
        // destroyed.
        EXPECT_EQ(Text(GetApplicationDirectory()), "./"); // until start-up sets them
        objects.SetDirectories(row.applicationDirectory);
        EXPECT_EQ(Text(GetApplicationDirectory()), row.applicationDirectory);
        EXPECT_EQ(Text(GetPluginDirectory()), row.pluginDirectory);
    }
    EXPECT_EQ(Text(GetApplicationDirectory()), "./");
    EXPECT_EQ(Text(GetPluginDirectory()), "./");
}

} // namespace
