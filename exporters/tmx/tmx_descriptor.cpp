#include "tmx_descriptor.h"

#include "tmx_exporter.h"

#include <new>

QmPlugin::CQMExporter* CTmxDescriptor::CreateObject() { return new (std::nothrow) CTmxExporter; }

void CTmxDescriptor::ReleaseObject(QmPlugin::CQMExporter* exporter) { delete static_cast<CTmxExporter*>(exporter); }

QM_PLUGIN_EXPORT QmPlugin::CQMPluginDescriptor* GetPluginDescriptor()
{
    static CTmxDescriptor descriptor;
    return &descriptor;
}
