#pragma once
#include "foundation/string_buf.h"
#include "plugins/plugin_interface.h"

#include <cstdint>

// What the editor reads from a plugin library without running it.
struct CPluginInfo
{
    int32_t type = 0;
    CStringBuf fileName; // the library's path
    CStringBuf name;     // the plugin's GetName
    int32_t version = 0;
};
