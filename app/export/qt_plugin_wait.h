#pragma once
#include "plugins/plugin_wait.h"

class QWidget;

// The editor's wait for a plugin's child process: a child that is ready within a moment shows
// nothing; otherwise the wait dialog runs (through RunModalDialog) with the normal arrow over the
// busy cursor, and its Cancel gives the wait up.
class CQtPluginWait : public CPluginWait
{
public:
    static constexpr int kQuietMs = 300;

    explicit CQtPluginWait(QWidget* parent) : m_parent(parent) {}
    bool Wait(CPluginChild& child) override;

private:
    QWidget* m_parent;
};
