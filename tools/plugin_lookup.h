#pragma once
#include <chrono>
#include <string>

// The plugin directory of qmtool: Plugins/ beside the executable, as for the editor.
std::string ToolPluginDirectory();

// The library a --plugin argument names: a path when it holds a '/', otherwise a library of the
// plugin directory (or a folder inside it) whose file name is name or name + ".so", or else whose
// plugin calls itself name. Empty, after saying so, when none does.
std::string FindToolPlugin(const std::string& name, const std::string& directory);

// A --timeout value: seconds, fractions allowed, more than 0 and at most a day. False for anything
// else.
bool ParseToolTimeout(const std::string& text, std::chrono::milliseconds& timeout);
