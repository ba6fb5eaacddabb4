#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Result of running qmtool as a separate process.
struct ToolRun
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the qmtool built beside the tests with the given arguments (no shell involved), in this
// process's environment without the variables named in unset; with fileSizeLimit, no file it writes
// may grow beyond that many bytes (RLIMIT_FSIZE).
ToolRun RunQmTool(const std::vector<std::string>& args, const std::vector<std::string>& unset = {},
                  uint64_t fileSizeLimit = 0);
