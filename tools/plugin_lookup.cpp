/*
 * Resolves a plugin argument to a library path and a timeout argument to milliseconds, reporting a
 * missing plugin itself but leaving a bad timeout to the caller.
 */
#include "tools/plugin_lookup.h"

#include "foundation/app_directory.h"
#include "foundation/message_service.h"
#include "plugins/plugin_library_scan.h"
#include "plugins/plugin_loader.h"

#include <algorithm>
#include <cstdlib>

std::string ToolPluginDirectory() { return std::string(GetAppDirectory().TextOrEmpty()) + "Plugins/"; }

std::string FindToolPlugin(const std::string& name, const std::string& directory)
{
    if (name.find('/') != std::string::npos) return name;
    const std::vector<PluginLibrary> libraries = FindPluginLibraries(directory.c_str());
    // File names are compared over the whole list first, so a matching file wins over a plugin
    // that calls itself the same.
    for (const PluginLibrary& library : libraries)
        if (library.fileName == name || library.fileName == name + ".so") return library.Path();
    for (const PluginLibrary& library : libraries) {
        CPluginInfo info;
        if (GetPluginInfo(library.Path().c_str(), info) && name == info.name.TextOrEmpty()) return library.Path();
    }
    GetMessageService().ShowText(("ERROR : No plugin called " + name + " in " + directory).c_str());
    return {};
}

bool ParseToolTimeout(const std::string& text, std::chrono::milliseconds& timeout)
{
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    // Written as !(seconds > 0), the test refuses NaN too; the upper bound keeps the cast below in
    // range.
    if (text.empty() || *end != '\0' || !(seconds > 0) || seconds > 86400) return false;
    // 1.5 gives 1500; 0.0004 would truncate to 0 and is raised to 1.
    timeout = std::chrono::milliseconds(std::max<long long>(1, static_cast<long long>(seconds * 1000)));
    return true;
}
