#pragma once
#include "plugins/plugin_interface.h"

// The host object of one export: the plugin reads the editor's tile sets, layers and maps through
// it. It holds nothing; every routine reads the registries as they are at the call. A routine that
// fails returns false and leaves the plugin's record as it was.
class CPluginHost final : public QmPlugin::CQMHost
{
public:
    CPluginHost() = default;
    virtual ~CPluginHost() = default;
    CPluginHost(const CPluginHost&) = delete;
    CPluginHost& operator=(const CPluginHost&) = delete;

    int32_t GetTileSetCount() override;
    // Also false for a picture that is missing, or whose file the search directories no longer find.
    bool GetTileSetInfo(int32_t index, QmPlugin::CQMTileSetInfo* info) override;
    int32_t GetLayerCount() override;
    bool GetLayerInfoByName(const QmPlugin::CNameString* name, QmPlugin::CQMLayerInfo* info) override;
    bool GetLayerInfo(int32_t index, QmPlugin::CQMLayerInfo* info) override;
    int32_t GetMapCount() override;
    bool GetMapInfo(int32_t index, QmPlugin::CQMMapInfo* info) override;
    bool GetFieldEntryCount(QmPlugin::CQMFieldQuery query) override;
    bool GetFieldEntryInfo(QmPlugin::CQMEntryQuery query) override;
};
