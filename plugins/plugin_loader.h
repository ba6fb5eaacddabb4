#pragma once
#include "plugins/plugin_info.h"
#include "plugins/plugin_interface.h"

#include <chrono>
#include <string>

class CPluginWait;

// Plugin libraries, loaded in this process or, for the plugin list and for exports, in a child
// process of their own.
//
// Every call into a plugin is guarded: an exception thrown by the plugin stops at the call, and
// while loading or reading a library it gives the loading message "Can't load DLL" with the path.
// A library is a regular file (links followed); any other path gives that message too, without
// being opened.
//
// In this process one library is loaded at a time, process-wide. A descriptor (and every exporter it
// made) is valid only while its library stays loaded.

// Loads the library at path (after unloading the one loaded before) and returns its descriptor, or
// null after saying why: the library cannot be loaded, has no GetPluginDescriptor, returns no
// descriptor or was written for a later interface version. A library that loaded stays loaded
// until the next UnloadPlugin or LoadPlugin, even when it is refused.
QmPlugin::CQMPluginDescriptor* LoadPlugin(const char* path);
// Releases the loaded library, if any.
void UnloadPlugin();
// True while a library is loaded.
bool IsPluginLoaded();

// Reads type, name and version of the plugin at path into info. The library is loaded, asked and
// dropped in a child process, so that one whose loading or answers crash or hang cannot take this
// process down: a child that crashes, or has not answered within the probe timeout, gives the
// loading message. False (after a message) when the descriptor cannot be had; info is then left as
// it was. No library is loaded here afterwards.
bool GetPluginInfo(const char* path, CPluginInfo& info);
// How long GetPluginInfo waits for one library: 5 seconds unless set.
void SetPluginProbeTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds PluginProbeTimeout();

// Exports the workspace with the exporter plugin at path, in a child process that starts with this
// process's memory, so the plugin reads the workspace as it is here while a plugin that crashes,
// hangs or exits takes only the child down. The user is asked for the target file in this process
// (the child sends the plugin's extension and filter), unless target is given. wait decides how
// long to wait for the child (null: as long as it takes); a wait given up stops the child. The
// child's messages are shown here. True when the export succeeded or the user cancelled the file
// dialog; false when the plugin cannot be loaded, is not an exporter, makes no exporter, throws,
// crashes, exits or is stopped, or its export fails. failure, when given, receives why a child
// ended without an answer ("The plugin's process was killed by signal 11 (Segmentation fault)"),
// and is left alone otherwise.
bool ExportWithPlugin(const char* path, const char* target = nullptr, CPluginWait* wait = nullptr,
                      std::string* failure = nullptr);

// The export itself, in this process, with a loaded descriptor: makes an exporter, asks for the
// target (unless given), runs Export with a host over the workspace and releases the exporter.
// False also when any of these calls throws.
bool RunPluginExport(QmPlugin::CQMPluginDescriptor* descriptor, const char* target = nullptr);
