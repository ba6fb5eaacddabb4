// qmtool plugins: what the editor reads from each library of its plugin directory, the folders inside
// it included. A library that cannot be read prints the loader's message and makes the status 1,
// after the others are listed. Each library is read in a child process of its own; one that crashes,
// or has not answered within --timeout seconds (5 by default), cannot be read.
#include "plugins/plugin_library_scan.h"
#include "plugins/plugin_loader.h"
#include "tools/json_text.h"
#include "tools/plugin_lookup.h"
#include "tools/tool_command_registry.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const kSynopsis = "[--dir DIR] [--json] [--timeout SECONDS]";

int Usage()
{
    std::fprintf(stderr, "Usage: qmtool plugins %s\n", kSynopsis);
    return 2;
}

struct Listed
{
    std::string fileName;
    CPluginInfo info;
};

std::string TypeText(int32_t type) { return type == QM_PLUGIN_TYPE_EXPORTER ? "Exporter" : std::to_string(type); }

std::string VersionText(int32_t version)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(version));
    return text;
}

void PrintText(const std::vector<Listed>& listed)
{
    for (const Listed& l : listed)
        std::printf("%s\t%s\t%s\t%s\n", l.fileName.c_str(), l.info.name.TextOrEmpty(), TypeText(l.info.type).c_str(),
                    VersionText(l.info.version).c_str());
}

void PrintJson(const std::string& directory, const std::vector<Listed>& listed)
{
    std::printf("{\"directory\":%s,\"plugins\":%s}\n", JsonString(directory).c_str(),
                JsonArrayOf(listed, [](const Listed& l) {
                    return "{\"file\":" + JsonString(l.fileName) + ",\"path\":" +
                           JsonString(l.info.fileName.TextOrEmpty()) + ",\"name\":" +
                           JsonString(l.info.name.TextOrEmpty()) + ",\"type\":" + std::to_string(l.info.type) +
                           ",\"typeName\":" + JsonString(TypeText(l.info.type)) + ",\"version\":" +
                           JsonString(VersionText(l.info.version)) + "}";
                }).c_str());
}

int Run(int argc, char** argv)
{
    std::string directory = ToolPluginDirectory();
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--dir" && i + 1 < argc)
            directory = argv[++i];
        else if (a == "--json")
            json = true;
        else if (a == "--timeout" && i + 1 < argc) {
            std::chrono::milliseconds timeout;
            if (!ParseToolTimeout(argv[++i], timeout)) return Usage();
            SetPluginProbeTimeout(timeout);
        }
        else
            return Usage();
    }
    if (directory.empty() || directory.back() != '/') directory += '/';

    std::vector<Listed> listed;
    bool allRead = true;
    for (const PluginLibrary& library : FindPluginLibraries(directory.c_str())) {
        Listed l{library.fileName, {}};
        if (GetPluginInfo(library.Path().c_str(), l.info))
            listed.push_back(l);
        else
            allRead = false;
    }
    json ? PrintJson(directory, listed) : PrintText(listed);
    return allRead ? 0 : 1;
}

const CToolCommandRegistration kRegistration(ToolCommand{
    "plugins", kSynopsis, "list the plugin libraries of the plugin directory: file, name, type and version", Run});

} // namespace
