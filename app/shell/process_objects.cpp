/*
 * Gives free functions access to the current CProcessObjects through a file-level pointer, falling
 * back to a static "./" when none exists.
 */
#include "app/shell/process_objects.h"

#include "foundation/file_watch_list.h"
#include "history/workspace_history.h"
#include "spriteeditor/sprite_bank.h"

namespace {

CProcessObjects* g_objects = nullptr;

const CStringBuf& RelativeDirectory()
{
    static const CStringBuf relative("./");
    return relative;
}

} // namespace

bool CProcessObjects::MakeSharedObjects()
{
    GetWorkspaceHistory();
    GetFallbackSpriteBank();
    GetFileWatchList();
    return true;
}

CProcessObjects::CProcessObjects()
{
    // The object constructed last becomes the current one.
    g_objects = this;
}

CProcessObjects::~CProcessObjects()
{
    // An older object's end must not clear a newer one's registration.
    if (g_objects == this) g_objects = nullptr;
}

void CProcessObjects::SetDirectories(const CStringBuf& applicationDirectory)
{
    m_applicationDirectory = applicationDirectory;
    // No separator is added, so the directory must end in a slash: "/opt/q/" gives
    // "/opt/q/Plugins/".
    m_pluginDirectory = applicationDirectory + "Plugins/";
}

const CStringBuf& GetApplicationDirectory()
{
    return g_objects ? g_objects->ApplicationDirectory() : RelativeDirectory();
}

const CStringBuf& GetPluginDirectory()
{
    return g_objects ? g_objects->PluginDirectory() : RelativeDirectory();
}
