#pragma once
#include "plugin_interface.h"

#include <string>

class CMapContents;
class CStagedFiles;
class CTileSetCatalog;

// Writes the workspace as Tiled maps: one TMX file per map (the chosen file for the first,
// NAME-MAP.tmx beside it for the others) and one PNG per tile set beside them. Every file is put
// in place only when all of them could be written.
class CTmxExporter final : public QmPlugin::CQMExporter
{
public:
    CTmxExporter() = default;
    virtual ~CTmxExporter() = default;

    const char* GetExtension() override { return "tmx"; }
    const char* GetFilter() override { return "Tiled maps (*.tmx)|*.tmx|All Files (*.*)|*.*||"; }
    bool Export(const char* path, QmPlugin::CQMHost* host) override;

private:
    bool ExportAll(const std::string& path, QmPlugin::CQMHost& host);
    static bool StageMap(const CMapContents& map, const std::string& target, const CTileSetCatalog& tileSets,
                         CStagedFiles& files);
};
