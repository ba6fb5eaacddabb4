#pragma once
#include "plugin_interface.h"

#include <string>
#include <vector>

class CMapContents;
class CStagedFiles;
class CTileSetCatalog;

// Writes the workspace as Tiled maps: one TMX file per map (the chosen file for the first,
// NAME-MAP.tmx beside it for the others) and one PNG per tile set beside them. All or nothing:
// every file is put in place only when all of them could be written and renamed into place, and a
// workspace without maps writes nothing. The files it replaces besides the chosen one are said on
// stderr.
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
    // Checks every target in folder: the maps' files first, the chosen one among them.
    static bool CheckAll(const std::string& folder, const CTileSetCatalog& tileSets,
                         const std::vector<std::string>& mapFiles);
    static bool StageMap(const CMapContents& map, const std::string& target, const CTileSetCatalog& tileSets,
                         CStagedFiles& files);
    // Says why on stderr; false.
    static bool Fail(const std::string& why);
};
