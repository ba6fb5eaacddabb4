#pragma once
#include "plugin_interface.h"

#include <cstdint>
#include <string>
#include <vector>

class CFileNames;
class CStagedFiles;

// The workspace's tile sets as Tiled tile sets of 8x8 tiles, each cut from a PNG of its picture:
// their global tile id ranges and the cell-to-id conversion every map of the export shares.
class CTileSetCatalog
{
public:
    struct TileSet
    {
        std::string name;      // the picture's file name without folder and extension
        std::string imageFile; // the PNG's name, in the export's folder
        int32_t width = 0, height = 0;
        uint32_t firstId = 0;  // the global id of its top-left tile
        uint32_t columns = 0, rows = 0;
    };

    // Reads every tile set through host and names its PNG after prefix and the picture's name. A
    // tile set the host cannot give is left out (its cells stay empty).
    void Read(QmPlugin::CQMHost& host, const std::string& prefix, CFileNames& names);
    // Makes each tile set's PNG and stages it in folder; false when one cannot be made or written.
    bool Stage(const std::string& folder, CStagedFiles& files) const;

    const std::vector<TileSet>& TileSets() const { return m_tileSets; }

    // The global id of cell's block with Tiled's flip flags; 0 for an empty cell. False (and 0)
    // for a block Tiled cannot show: off the 8-pixel grid, outside its picture or of a tile set
    // that is left out.
    bool GlobalId(const QmPlugin::CMapCell& cell, uint32_t* id) const;

private:
    // Appends info's tile set after the others; its index, or -1 when it has no room among the ids.
    int32_t Add(const QmPlugin::CQMTileSetInfo& info);

    std::vector<TileSet> m_tileSets;
    std::vector<QmPlugin::CQMTileSetInfo> m_pictures; // each tile set's picture, as the host gave it
    std::vector<int32_t> m_byIndex; // host tile-set index -> m_tileSets index, or -1
};
