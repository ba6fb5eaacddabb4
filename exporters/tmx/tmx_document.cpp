#include "tmx_document.h"

#include "tile_set_catalog.h"
#include "xml_text.h"

#include <charconv>

namespace {

constexpr int64_t kTile = 8;
// The most cells the layers of one map may hold together: the TMX text is made in memory, at two
// to eleven bytes a cell. A map that large (an entry billions of pixels away widens its map to
// that) is no map Tiled could load either.
constexpr int64_t kMaxCells = int64_t(1) << 26;

std::string Attribute(const char* name, const std::string& value) { return std::string(" ") + name + "=\"" + value + "\""; }
std::string Attribute(const char* name, int64_t value) { return Attribute(name, std::to_string(value)); }

// An entry's offset along one axis as whole blocks and the pixels left over, both counted toward
// zero as the editor counts them when it sizes the map, so the map has a block for every cell so
// placed that reaches into it. The leftover, of the offset's sign and under a block, shifts the
// cells: a positive one pushes the last cells past the map's far edge, where the editor cuts them
// and Tiled draws them beyond the map; a negative one leaves the cells before block 0 wholly
// outside the map, so leaving them out loses nothing the editor draws.
struct Placement
{
    int32_t blocks, pixels;
};
Placement Place(int32_t offset) { return {offset / int32_t(kTile), offset % int32_t(kTile)}; }

// True when blocks cells from offset reach into a map of mapBlocks cells, as the editor draws it.
bool Reaches(int32_t offset, int32_t blocks, int32_t mapBlocks)
{
    return int64_t(offset) + kTile * blocks > 0 && int64_t(offset) < kTile * mapBlocks;
}

} // namespace

CTmxDocument::CTmxDocument(int32_t widthInBlocks, int32_t heightInBlocks, const CTileSetCatalog& tileSets)
    : m_width(widthInBlocks), m_height(heightInBlocks), m_tileSets(tileSets)
{
}

bool CTmxDocument::AddLayer(const CMapContents::Entry& entry)
{
    const QmPlugin::CQMLayerInfo& layer = entry.layer;
    if (!Reaches(entry.x, layer.width, m_width) || !Reaches(entry.y, layer.height, m_height)) return true;
    const int64_t cells = int64_t(m_width) * m_height;
    if (m_cells + cells > kMaxCells) return false;
    m_cells += cells;
    ++m_layerCount;
    m_layers += " <layer" + Attribute("id", m_layerCount) + Attribute("name", XmlAttribute(layer.name.Text())) +
                Attribute("width", m_width) + Attribute("height", m_height);
    if (!entry.visible) m_layers += Attribute("visible", 0);
    if (const int32_t x = Place(entry.x).pixels) m_layers += Attribute("offsetx", x);
    if (const int32_t y = Place(entry.y).pixels) m_layers += Attribute("offsety", y);
    m_layers += ">\n  <data encoding=\"csv\">\n";
    AppendCells(entry);
    m_layers += "</data>\n </layer>\n";
    return true;
}

// The map's cells line by line: the layer's where it lies, empty elsewhere.
void CTmxDocument::AppendCells(const CMapContents::Entry& entry)
{
    const QmPlugin::CQMLayerInfo& layer = entry.layer;
    const Placement x = Place(entry.x), y = Place(entry.y);
    for (int32_t row = 0; row < m_height; ++row) {
        const int64_t line = int64_t(row) - y.blocks;
        const bool inLayer = line >= 0 && line < layer.height;
        AppendLine(inLayer ? layer.lines[line] : nullptr, x.blocks, layer.width);
        m_layers += row + 1 < m_height ? ",\n" : "\n";
    }
}

// One line of the map: count cells from column first, the rest empty; cells null for none.
void CTmxDocument::AppendLine(const QmPlugin::CMapCell* cells, int32_t first, int32_t count)
{
    char number[16];
    for (int32_t column = 0; column < m_width; ++column) {
        const int64_t at = int64_t(column) - first;
        uint32_t id = 0;
        if (cells && at >= 0 && at < count) m_unshown += !m_tileSets.GlobalId(cells[at], &id);
        if (column > 0) m_layers += ',';
        m_layers.append(number, std::to_chars(number, number + sizeof number, id).ptr);
    }
}

std::string CTmxDocument::TileSetsText() const
{
    std::string text;
    for (const CTileSetCatalog::TileSet& t : m_tileSets.TileSets()) {
        text += " <tileset" + Attribute("firstgid", t.firstId) + Attribute("name", XmlAttribute(t.name.c_str())) +
                Attribute("tilewidth", 8) + Attribute("tileheight", 8) + Attribute("tilecount", t.columns * t.rows) +
                Attribute("columns", t.columns) + ">\n";
        text += "  <image" + Attribute("source", XmlAttribute(t.imageFile.c_str())) + Attribute("trans", "000000") +
                Attribute("width", t.width) + Attribute("height", t.height) + "/>\n";
        text += " </tileset>\n";
    }
    return text;
}

std::string CTmxDocument::Text() const
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map" + Attribute("version", "1.8") +
           Attribute("orientation", "orthogonal") + Attribute("renderorder", "right-down") +
           Attribute("width", m_width) + Attribute("height", m_height) + Attribute("tilewidth", 8) +
           Attribute("tileheight", 8) + Attribute("infinite", 0) + Attribute("nextlayerid", m_layerCount + 1) +
           Attribute("nextobjectid", 1) + ">\n" + TileSetsText() + m_layers + "</map>\n";
}
