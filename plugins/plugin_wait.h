#pragma once

class CPluginChild;

// How the editor waits for the child process that runs a plugin: qmtool and the plugin list block,
// with or without a time limit; the editor's Export shows a dialog whose Cancel gives up.
class CPluginWait
{
public:
    virtual ~CPluginWait() = default;
    // Waits until the child has a record ready or has ended: true. False when the wait is given up
    // (the user cancelled, or the time allowed ran out); the caller then stops the child.
    virtual bool Wait(CPluginChild& child) = 0;
};
