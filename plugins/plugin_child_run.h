#pragma once
#include "plugins/plugin_child.h"

#include <string>

class CPluginWait;

// How plugin code run in a child process ended.
struct PluginChildOutcome
{
    // The child sent its result and ended by itself with status 0.
    bool answered = false;
    // The texts of its result record after "result".
    PluginRecord result;
    // Without an answer, why: "The plugin's process was killed by signal 11 (Segmentation fault)".
    std::string failure;
};

// Runs work in a child process (it ends by sending {"result", ...}) and serves the child until it
// ends: its messages are shown and its questions and file dialogs asked through this process's
// services, in the order it sent them. wait decides how long to wait; a wait given up, or a child
// that sends what no record looks like, stops the child.
PluginChildOutcome RunPluginChild(const CPluginChild::Work& work, CPluginWait& wait);
