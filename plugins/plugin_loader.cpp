#include "plugins/plugin_loader.h"

#include "foundation/file_dialog_service.h"
#include "foundation/message_service.h"
#include "foundation/string_table.h"
#include "plugins/dialog_filter.h"
#include "plugins/plugin_host.h"

#include <dlfcn.h>
#include <string>

using QmPlugin::CQMExporter;
using QmPlugin::CQMPluginDescriptor;

namespace {

// The one library loaded at a time.
void* g_pluginModule = nullptr;

constexpr int32_t kMaxVersion = QM_PLUGIN_VERSION;

void ShowLoadFailure(uint32_t stringId, const char* path, SubjectLayout layout)
{
    GetMessageService().ShowFormatted(stringId, path, layout);
}

// The save dialog of an export: "*.ext" proposed, the plugin's filter.
std::string AskTarget(CQMExporter& exporter)
{
    const char* extension = exporter.GetExtension();
    const std::string ext = extension ? extension : "";
    FileDialogRequest request;
    request.title = "Export";
    request.filter = ConvertPluginFilter(exporter.GetFilter());
    request.initialName = "*." + ext;
    request.defaultSuffix = ext;
    return GetFileDialogService().AskSaveFile(request);
}

} // namespace

CQMPluginDescriptor* LoadPlugin(const char* path)
{
    if (!path) return nullptr;
    UnloadPlugin();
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
    CQMPluginDescriptor* descriptor = entry();
    if (!descriptor) {
        GetMessageService().ShowString(IDS_PLUGIN_NULL_DESCRIPTOR);
        return nullptr;
    }
    if (descriptor->GetVersion() > kMaxVersion) {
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

bool GetPluginInfo(const char* path, CPluginInfo& info)
{
    CQMPluginDescriptor* descriptor = LoadPlugin(path);
    if (!descriptor) {
        UnloadPlugin();
        return false;
    }
    info.type = descriptor->GetType();
    info.version = descriptor->GetVersion();
    info.name = descriptor->GetName();
    info.fileName = path;
    UnloadPlugin();
    return true;
}

bool ExportWithPlugin(const char* path, const char* target)
{
    CQMPluginDescriptor* descriptor = LoadPlugin(path);
    const bool result = descriptor && descriptor->GetType() == QM_PLUGIN_TYPE_EXPORTER &&
                        RunPluginExport(descriptor, target);
    UnloadPlugin();
    return result;
}

bool RunPluginExport(CQMPluginDescriptor* descriptor, const char* target)
{
    if (descriptor->GetType() != QM_PLUGIN_TYPE_EXPORTER) return false;
    CQMExporter* exporter = descriptor->CreateObject();
    if (!exporter) {
        GetMessageService().ShowString(IDS_PLUGIN_CREATE_OBJECT_NULL);
        return false;
    }
    const std::string path = target ? std::string(target) : AskTarget(*exporter);
    bool result = true; // a cancelled dialog is no failure
    if (!path.empty()) {
        CPluginHost host;
        result = exporter->Export(path.c_str(), &host);
    }
    descriptor->ReleaseObject(exporter);
    return result;
}
