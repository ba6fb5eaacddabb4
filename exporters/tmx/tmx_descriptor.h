/*
 * Answers the editor's questions about the plugin with constants and leaves creating and releasing
 * exporters to the source file, so that this header doesn't depend on the exporter's class.
 */
#pragma once
#include "plugin_interface.h"

// The Tiled map exporter's descriptor: what GetPluginDescriptor hands the editor.
class CTmxDescriptor final : public QmPlugin::CQMPluginDescriptor
{
public:
    CTmxDescriptor() = default;
    virtual ~CTmxDescriptor() = default;

    const char* GetName() override { return "Tiled map exporter"; }
    int32_t GetType() override { return QM_PLUGIN_TYPE_EXPORTER; }
    QmPlugin::CQMExporter* CreateObject() override;
    void ReleaseObject(QmPlugin::CQMExporter* exporter) override;
    int32_t GetVersion() override { return QM_PLUGIN_VERSION; }
};
