/*
 * Runs a table of plugin filter strings through ConvertPluginFilter: semicolons between patterns
 * become spaces, `*.*` becomes `*`, an entry without patterns is dropped, an empty description
 * takes the patterns as its text, and null or unusable input falls back to all files.
 */
#include "plugins/dialog_filter.h"

#include <gtest/gtest.h>

namespace {

TEST(DialogFilterTest, PluginFiltersBecomeQtFilters)
{
    const struct
    {
        const char* plugin;
        const char* qt;
    } cases[] = {
        {"Tiled maps (*.tmx)|*.tmx|All Files (*.*)|*.*||", "Tiled maps (*.tmx);;All Files (*)"},
        {"Game data|*.dat;*.bin||", "Game data (*.dat *.bin)"},
        // The brackets Qt reads are always the converted patterns, whatever the description said.
        {"Maps (*.old)|*.map||", "Maps (*.map)"},
        {"|*.raw||", "*.raw (*.raw)"},
        {"Nothing||Data|*.dat||", "Data (*.dat)"},
        {"", "All Files (*)"},
        {"no bars at all", "All Files (*)"},
        {nullptr, "All Files (*)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plugin ? c.plugin : "(null)");
        EXPECT_EQ(ConvertPluginFilter(c.plugin), c.qt);
    }
}

} // namespace
