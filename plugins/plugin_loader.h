#pragma once
#include "plugins/plugin_info.h"
#include "plugins/plugin_interface.h"

// The plugin library the editor has loaded: one at a time, process-wide. A descriptor (and every
// exporter it made) is valid only while its library stays loaded.

// Loads the library at path (after unloading the one loaded before) and returns its descriptor, or
// null after saying why: the library cannot be loaded, has no GetPluginDescriptor, returns no
// descriptor or was written for a later interface version. A library that loaded stays loaded
// until the next UnloadPlugin or LoadPlugin, even when it is refused.
QmPlugin::CQMPluginDescriptor* LoadPlugin(const char* path);
// Releases the loaded library, if any.
void UnloadPlugin();
// True while a library is loaded.
bool IsPluginLoaded();

// Reads type, name and version of the plugin at path into info, leaving no library loaded. False
// (after LoadPlugin's message) when its descriptor cannot be had.
bool GetPluginInfo(const char* path, CPluginInfo& info);

// Exports the workspace with the exporter plugin at path: asks the user for the target file, unless
// target is given, and leaves no library loaded. True when the export succeeded or the user
// cancelled the file dialog; false when the plugin cannot be loaded, is not an exporter, makes no
// exporter or its export fails.
bool ExportWithPlugin(const char* path, const char* target = nullptr);

// The export itself with a loaded descriptor: makes an exporter, asks for the target (unless
// given), runs Export with a host over the workspace and releases the exporter.
bool RunPluginExport(QmPlugin::CQMPluginDescriptor* descriptor, const char* target = nullptr);
