/*
 * Connects the editor to the exporter: one exported function hands out the descriptor that creates
 * and releases exporters, the other lists the files an export would write.
 */
#include "tmx_descriptor.h"

#include "tmx_exporter.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

QmPlugin::CQMExporter* CTmxDescriptor::CreateObject() { return new (std::nothrow) CTmxExporter; }

void CTmxDescriptor::ReleaseObject(QmPlugin::CQMExporter* exporter) { delete static_cast<CTmxExporter*>(exporter); }

QM_PLUGIN_EXPORT QmPlugin::CQMPluginDescriptor* GetPluginDescriptor()
{
    static CTmxDescriptor descriptor;
    return &descriptor;
}

QM_PLUGIN_EXPORT int32_t GetExportTargets(QmPlugin::CQMExporter* exporter, const char* path, QmPlugin::CQMHost* host,
                                          char* buffer, int32_t size)
{
    std::vector<std::string> files;
    try {
        if (!exporter || !host || !static_cast<CTmxExporter*>(exporter)->Targets(path, *host, &files)) return -1;
    } catch (const std::exception&) {
        return -1;
    }
    std::string all;
    // Each name ends with a zero byte: a.tmx and b.png take 12 bytes.
    for (const std::string& file : files) all += file + '\0';
    if (all.size() > INT32_MAX) return -1;
    // The needed size is returned even when nothing is copied, so a caller can ask with a null
    // buffer first.
    if (buffer && all.size() <= size_t(size > 0 ? size : 0)) std::memcpy(buffer, all.data(), all.size());
    return int32_t(all.size());
}
