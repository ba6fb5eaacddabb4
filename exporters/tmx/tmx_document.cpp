#include "tmx_document.h"

#include "tile_set_catalog.h"
#include "xml_text.h"

namespace {

std::string Attribute(const char* name, const std::string& value) { return std::string(" ") + name + "=\"" + value + "\""; }
std::string Attribute(const char* name, int64_t value) { return Attribute(name, std::to_string(value)); }

} // namespace

CTmxDocument::CTmxDocument(int32_t widthInBlocks, int32_t heightInBlocks, const CTileSetCatalog& tileSets)
    : m_width(widthInBlocks), m_height(heightInBlocks), m_tileSets(tileSets)
{
}

int64_t CTmxDocument::AddLayer(const CMapContents::Entry& entry)
{
    const QmPlugin::CQMLayerInfo& layer = entry.layer;
    ++m_layerCount;
    m_layers += " <layer" + Attribute("id", m_layerCount) + Attribute("name", XmlAttribute(layer.name.Text())) +
                Attribute("width", layer.width) + Attribute("height", layer.height);
    if (!entry.visible) m_layers += Attribute("visible", 0);
    if (entry.x != 0) m_layers += Attribute("offsetx", entry.x);
    if (entry.y != 0) m_layers += Attribute("offsety", entry.y);
    m_layers += ">\n  <data encoding=\"csv\">\n";
    const int64_t unshown = AppendCells(layer);
    m_layers += "</data>\n </layer>\n";
    return unshown;
}

int64_t CTmxDocument::AppendCells(const QmPlugin::CQMLayerInfo& layer)
{
    int64_t unshown = 0;
    for (int32_t line = 0; line < layer.height; ++line) {
        for (int32_t column = 0; column < layer.width; ++column) {
            uint32_t id = 0;
            unshown += !m_tileSets.GlobalId(layer.lines[line][column], &id);
            m_layers += std::to_string(id);
            const bool last = line + 1 == layer.height && column + 1 == layer.width;
            if (!last) m_layers += ',';
        }
        m_layers += '\n';
    }
    return unshown;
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
