/*
 * Checks how qmtool answers before any command runs: help goes to the standard output with status
 * 0, while a bad invocation puts the usage on the error output with status 2.
 */
#include "tests/support/tool_run_helpers.h"

#include <gtest/gtest.h>

TEST(QmTool, HelpListsUsageAndSucceeds)
{
    ToolRun run = RunQmTool({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("Usage: qmtool"), std::string::npos);
}

TEST(QmTool, BadInvocationsGiveUsageAndStatusTwo)
{
    const std::vector<std::vector<std::string>> cases = {
        {},                      // no command at all
        {"no-such-command"},     // unknown command
        {"--no-such-option"},    // unknown option
    };
    for (const auto& args : cases) {
        ToolRun run = RunQmTool(args);
        // An empty list has no args[0] to name the case by.
        EXPECT_EQ(run.exitCode, 2) << (args.empty() ? "(no arguments)" : args[0]);
        EXPECT_NE(run.err.find("Usage: qmtool"), std::string::npos);
    }
}
