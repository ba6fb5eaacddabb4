#pragma once
#include "map_contents.h"
#include "plugin_interface.h"
#include "tile_set_catalog.h"

#include <string>
#include <vector>

class CStagedFiles;

// Writes the workspace as Tiled maps: one TMX file per map (the chosen file for the first,
// NAME-MAP.tmx beside it for the others) and one PNG per tile set beside them. All or nothing:
// every file is named and every target checked before anything is written, and the files are put
// in place only when all of them could be written and renamed into place; a workspace without
// maps writes nothing. The files it replaces besides the chosen one are said on stderr.
class CTmxExporter final : public QmPlugin::CQMExporter
{
public:
    CTmxExporter() = default;
    virtual ~CTmxExporter() = default;

    const char* GetExtension() override { return "tmx"; }
    const char* GetFilter() override { return "Tiled maps (*.tmx)|*.tmx|All Files (*.*)|*.*||"; }
    bool Export(const char* path, QmPlugin::CQMHost* host) override;
    // Every file the export to path would write, the chosen one first; false when the workspace
    // cannot be read or path names a folder.
    bool Targets(const char* path, QmPlugin::CQMHost& host, std::vector<std::string>* files);

private:
    // What one export writes into its folder.
    struct Plan
    {
        CTileSetCatalog tileSets;
        std::vector<CMapContents> maps;
        std::vector<std::string> mapFiles; // each map's file name, the chosen one first
    };

    bool ExportAll(const std::string& path, QmPlugin::CQMHost& host);
    static bool Read(QmPlugin::CQMHost& host, const std::string& chosenFile, const std::string& prefix, Plan& plan);
    static bool CheckAll(const std::string& folder, const Plan& plan);
    static bool StageAll(const std::string& folder, const Plan& plan, CStagedFiles& files);
    static bool StageMap(const CMapContents& map, const std::string& target, const CTileSetCatalog& tileSets,
                         CStagedFiles& files);
    // Says why on stderr; false.
    static bool Fail(const std::string& why);
};
