#pragma once
#include "tests/support/tool_run_helpers.h"

#include <cstdint>
#include <string>
#include <vector>

// How RunQmToolRaw runs qmtool.
struct RawRunOptions
{
    // Above 0: no file it writes may grow beyond that many bytes (RLIMIT_FSIZE), and a write that
    // would fails (EFBIG) instead of killing it, as when a disk fills up.
    uint64_t fileSizeLimit = 0;
    // Runs it as the user nobody (when this process may switch users), whom permissions bind.
    bool asNobody = false;
};

// Runs the qmtool built beside the tests with args passed as they are, any bytes (file names that
// are not UTF-8 included), in this process's environment less XDG_RUNTIME_DIR. Its stdout and
// stderr both go to ToolRun::err, in the order written.
ToolRun RunQmToolRaw(const std::vector<std::string>& args, const RawRunOptions& options = {});

// True when RunQmToolRaw can run qmtool as a user whom permissions bind: this process is not
// root, or it is and can become nobody.
bool PermissionsCanBeTested();
