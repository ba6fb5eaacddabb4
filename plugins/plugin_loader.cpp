#include "plugins/plugin_loader.h"

#include "foundation/file_dialog_service.h"
#include "foundation/message_service.h"
#include "foundation/string_table.h"
#include "plugins/blocking_plugin_wait.h"
#include "plugins/dialog_filter.h"
#include "plugins/plugin_child_run.h"
#include "plugins/plugin_host.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>
#include <vector>

using QmPlugin::CQMExporter;
using QmPlugin::CQMPluginDescriptor;

namespace {

// The one library loaded at a time.
void* g_pluginModule = nullptr;

std::chrono::milliseconds g_probeTimeout{5000};

constexpr int32_t kMaxVersion = QM_PLUGIN_VERSION;

void ShowLoadFailure(uint32_t stringId, const char* path, SubjectLayout layout)
{
    GetMessageService().ShowFormatted(stringId, path, layout);
}

// Calls into a plugin: false when the call threw. Whatever a plugin throws stops at this line, so
// that it never unwinds through the editor.
template <class Call>
bool Guarded(Call&& call)
{
    try {
        call();
        return true;
    } catch (...) {
        return false;
    }
}

// A library is a regular file (links followed). Anything else says it cannot be loaded: opening a
// pipe to load it would wait for a writer for ever.
bool CheckLibraryFile(const char* path)
{
    struct stat info;
    if (::stat(path, &info) == 0 && S_ISREG(info.st_mode)) return true;
    ShowLoadFailure(IDS_CANT_LOAD_DLL, path, SubjectLayout::Inline);
    return false;
}

// The save dialog of an export: "*.ext" proposed, the plugin's filter.
std::string AskTarget(const std::string& extension, const std::string& filter)
{
    FileDialogRequest request;
    request.title = "Export";
    request.filter = ConvertPluginFilter(filter.c_str());
    request.initialName = "*." + extension;
    request.defaultSuffix = extension;
    return GetFileDialogService().AskSaveFile(request);
}

// The export target: the one given, or the one the user chooses; false when the exporter threw.
bool ChooseTarget(CQMExporter& exporter, const char* target, std::string& path)
{
    if (target) {
        path = target;
        return true;
    }
    std::string extension, filter;
    if (!Guarded([&] {
            const char* text = exporter.GetExtension();
            extension = text ? text : "";
            text = exporter.GetFilter();
            filter = text ? text : "";
        }))
        return false;
    path = AskTarget(extension, filter);
    return true;
}

// The files besides path that exist now and that the export to path would replace, as the loaded
// library names them (none when it does not say).
std::vector<std::string> OtherFilesReplaced(CQMExporter& exporter, const std::string& path)
{
    auto targets = reinterpret_cast<QmGetExportTargetsFunction>(dlsym(g_pluginModule, "GetExportTargets"));
    if (!targets) return {};
    CPluginHost host;
    std::vector<char> buffer(4096);
    int32_t size = -1;
    for (int pass = 0; pass < 2; ++pass) {
        if (!Guarded([&] { size = targets(&exporter, path.c_str(), &host, buffer.data(), int32_t(buffer.size())); }) ||
            size < 0)
            return {};
        if (size_t(size) <= buffer.size()) break;
        buffer.resize(size_t(size));
    }
    std::vector<std::string> replaced;
    for (size_t at = 0; size > 0 && at < size_t(size) && size_t(size) <= buffer.size();) {
        const std::string file(buffer.data() + at, strnlen(buffer.data() + at, size_t(size) - at));
        at += file.size() + 1;
        struct stat info;
        if (file != path && !file.empty() && ::lstat(file.c_str(), &info) == 0) replaced.push_back(file);
    }
    return replaced;
}

// The question before files besides the chosen one are replaced: true to go on.
bool ReplaceOtherFiles(const std::vector<std::string>& files)
{
    if (files.empty()) return true;
    std::string question = "The export also replaces:";
    for (const std::string& file : files) question += "\n" + file;
    question += "\nReplace them?";
    return GetMessageService().AskText(question.c_str());
}

// Reads the plugin at path in this process, leaving no library loaded; an exception from the plugin
// gives the loading message.
bool ReadPluginInfoHere(const char* path, CPluginInfo& info)
{
    CQMPluginDescriptor* descriptor = LoadPlugin(path);
    int32_t type = 0, version = 0;
    std::string name;
    const bool read = descriptor && Guarded([&] {
                          type = descriptor->GetType();
                          version = descriptor->GetVersion();
                          const char* text = descriptor->GetName();
                          name = text ? text : "";
                      });
    if (descriptor && !read) ShowLoadFailure(IDS_CANT_LOAD_DLL, path, SubjectLayout::Inline);
    UnloadPlugin();
    if (!read) return false;
    info.type = type;
    info.version = version;
    info.name = name.c_str();
    info.fileName = path;
    return true;
}

// The export in this process; the library stays loaded (the child that runs it ends right after).
bool ExportHere(const char* path, const char* target)
{
    CQMPluginDescriptor* descriptor = LoadPlugin(path);
    return descriptor && RunPluginExport(descriptor, target);
}

// A decimal number a child sent.
bool ParseNumber(const std::string& text, int32_t& value)
{
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || number < INT32_MIN || number > INT32_MAX) return false;
    value = int32_t(number);
    return true;
}

// The probe's answer {"1", type, version, name} into info; false for {"0"} or anything else.
bool TakeInfo(const PluginRecord& answer, const char* path, CPluginInfo& info)
{
    int32_t type = 0, version = 0;
    if (answer.size() != 4 || answer[0] != "1" || !ParseNumber(answer[1], type) || !ParseNumber(answer[2], version))
        return false;
    info.type = type;
    info.version = version;
    info.name = answer[3].c_str();
    info.fileName = path;
    return true;
}

} // namespace

CQMPluginDescriptor* LoadPlugin(const char* path)
{
    if (!path) return nullptr;
    UnloadPlugin();
    if (!CheckLibraryFile(path)) return nullptr;
    // RTLD_LOCAL: two plugins never see each other's symbols; RTLD_NOW: a library with missing
    // symbols fails here, with its message, instead of in the middle of an export.
    g_pluginModule = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!g_pluginModule) {
        ShowLoadFailure(IDS_CANT_LOAD_DLL, path, SubjectLayout::Inline);
        return nullptr;
    }
    auto entry = reinterpret_cast<QmGetPluginDescriptorFunction>(dlsym(g_pluginModule, "GetPluginDescriptor"));
    if (!entry) {
        ShowLoadFailure(IDS_NO_PLUGIN_ENTRY_POINT, path, SubjectLayout::Block);
        return nullptr;
    }
    CQMPluginDescriptor* descriptor = nullptr;
    int32_t version = 0;
    if (!Guarded([&] { descriptor = entry(); }) ||
        (descriptor && !Guarded([&] { version = descriptor->GetVersion(); }))) {
        ShowLoadFailure(IDS_CANT_LOAD_DLL, path, SubjectLayout::Inline);
        return nullptr;
    }
    if (!descriptor) {
        GetMessageService().ShowString(IDS_PLUGIN_NULL_DESCRIPTOR);
        return nullptr;
    }
    if (version > kMaxVersion) {
        ShowLoadFailure(IDS_PLUGIN_TOO_RECENT, path, SubjectLayout::BlockWithSpace);
        return nullptr;
    }
    return descriptor;
}

void UnloadPlugin()
{
    if (!g_pluginModule) return;
    dlclose(g_pluginModule);
    g_pluginModule = nullptr;
}

bool IsPluginLoaded() { return g_pluginModule != nullptr; }

void SetPluginProbeTimeout(std::chrono::milliseconds timeout) { g_probeTimeout = timeout; }

std::chrono::milliseconds PluginProbeTimeout() { return g_probeTimeout; }

bool GetPluginInfo(const char* path, CPluginInfo& info)
{
    if (!path || !CheckLibraryFile(path)) return false;
    CBlockingPluginWait wait(g_probeTimeout);
    const PluginChildOutcome outcome = RunPluginChild(
        [path](CPluginChannel& parent) {
            CPluginInfo read;
            if (!ReadPluginInfoHere(path, read)) {
                parent.Send({"result", "0"});
                return;
            }
            parent.Send({"result", "1", std::to_string(read.type), std::to_string(read.version), read.name.TextOrEmpty()});
        },
        wait);
    // A probe that crashed or hung said nothing itself; one that answered "0" has said why.
    if (!outcome.answered) ShowLoadFailure(IDS_CANT_LOAD_DLL, path, SubjectLayout::Inline);
    return outcome.answered && TakeInfo(outcome.result, path, info);
}

bool ExportWithPlugin(const char* path, const char* target, CPluginWait* wait, std::string* failure)
{
    if (!path || !CheckLibraryFile(path)) return false;
    CBlockingPluginWait endless;
    const PluginChildOutcome outcome = RunPluginChild(
        [path, target](CPluginChannel& parent) { parent.Send({"result", ExportHere(path, target) ? "1" : "0"}); },
        wait ? *wait : endless);
    if (!outcome.answered && failure) *failure = outcome.failure;
    return outcome.answered && outcome.result == PluginRecord{"1"};
}

bool RunPluginExport(CQMPluginDescriptor* descriptor, const char* target)
{
    int32_t type = 0;
    if (!Guarded([&] { type = descriptor->GetType(); }) || type != QM_PLUGIN_TYPE_EXPORTER) return false;
    CQMExporter* exporter = nullptr;
    if (!Guarded([&] { exporter = descriptor->CreateObject(); })) return false;
    if (!exporter) {
        GetMessageService().ShowString(IDS_PLUGIN_CREATE_OBJECT_NULL);
        return false;
    }
    std::string path;
    bool result = true; // a cancelled dialog is no failure
    bool completed = ChooseTarget(*exporter, target, path);
    // The user confirmed replacing the chosen file in the dialog; the others are asked about here
    // (a target given by a script was chosen knowingly, and the exporter says what it replaced).
    if (completed && !path.empty() && !target && !ReplaceOtherFiles(OtherFilesReplaced(*exporter, path))) path.clear();
    if (completed && !path.empty()) {
        CPluginHost host;
        completed = Guarded([&] { result = exporter->Export(path.c_str(), &host); });
    }
    completed = Guarded([&] { descriptor->ReleaseObject(exporter); }) && completed;
    return completed && result;
}
