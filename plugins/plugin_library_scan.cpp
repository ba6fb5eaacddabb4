#include "plugins/plugin_library_scan.h"

#include "foundation/directory_scan.h"

std::vector<PluginLibrary> FindPluginLibraries(const char* directory)
{
    std::vector<PluginLibrary> found;
    CDirectoryScan("*.so", directory, 1).Scan([&found](const char* folder, const char* fileName) {
        found.push_back(PluginLibrary{folder, fileName});
        return true;
    });
    return found;
}
