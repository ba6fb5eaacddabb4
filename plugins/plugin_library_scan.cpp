#include "plugins/plugin_library_scan.h"

#include "foundation/directory_scan.h"

#include <sys/stat.h>

namespace {

// Pipes, devices and sockets are left out without a word: opening one to load it could block for
// ever, and none of them can be a library. A path that cannot be followed stays in, so that loading
// it names it.
bool MayBeLibrary(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode);
}

} // namespace

std::vector<PluginLibrary> FindPluginLibraries(const char* directory)
{
    std::vector<PluginLibrary> found;
    CDirectoryScan scan("*.so", directory, 1);
    scan.SetIncludeBrokenLinks(true);
    scan.Scan([&found](const char* folder, const char* fileName) {
        PluginLibrary library{folder, fileName};
        if (MayBeLibrary(library.Path())) found.push_back(std::move(library));
        return true;
    });
    return found;
}
