/*
 * Reads a TMX file back into plain structures and has Tiled's own renderer draw it. Read goes
 * through the XML once as a stream and passes each start tag to a small reader. Nesting is not
 * tracked: an image goes to the tile set added last and cell data to the layer added last, so
 * document order carries the structure. The margins are worked out from the layers read.
 */
#include "tests/exporters/tmx_file.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <algorithm>

namespace {

// A missing attribute gives absent, while one that is present but not a number gives 0, as toInt
// does.
int IntAttribute(const QXmlStreamAttributes& attributes, const char* name, int absent = 0)
{
    return attributes.hasAttribute(QLatin1String(name)) ? attributes.value(QLatin1String(name)).toInt() : absent;
}

std::string TextAttribute(const QXmlStreamAttributes& attributes, const char* name)
{
    return attributes.value(QLatin1String(name)).toString().toStdString();
}

// Ids are read unsigned because TMX keeps the flip flags in the highest bits: a horizontally
// flipped tile has an id beyond a signed int. Line breaks stay on the items after the split, so
// they are trimmed.
std::vector<uint32_t> CsvCells(const QString& text)
{
    std::vector<uint32_t> cells;
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) cells.push_back(item.trimmed().toUInt());
    return cells;
}

void ReadMap(const QXmlStreamAttributes& a, TmxFile* tmx)
{
    tmx->orientation = TextAttribute(a, "orientation");
    tmx->width = IntAttribute(a, "width");
    tmx->height = IntAttribute(a, "height");
    tmx->tileWidth = IntAttribute(a, "tilewidth");
    tmx->tileHeight = IntAttribute(a, "tileheight");
}

void ReadTileSet(const QXmlStreamAttributes& a, TmxFile* tmx)
{
    TmxFile::TileSet t;
    t.firstId = a.value(QLatin1String("firstgid")).toUInt();
    t.tileWidth = IntAttribute(a, "tilewidth");
    t.tileHeight = IntAttribute(a, "tileheight");
    t.tileCount = IntAttribute(a, "tilecount");
    t.columns = IntAttribute(a, "columns");
    tmx->tileSets.push_back(t);
}

void ReadImage(const QXmlStreamAttributes& a, TmxFile* tmx)
{
    if (tmx->tileSets.empty()) return;
    TmxFile::TileSet& t = tmx->tileSets.back();
    t.imageSource = TextAttribute(a, "source");
    t.transparent = TextAttribute(a, "trans");
    t.imageWidth = IntAttribute(a, "width");
    t.imageHeight = IntAttribute(a, "height");
}

void ReadLayer(const QXmlStreamAttributes& a, TmxFile* tmx)
{
    TmxFile::Layer l;
    l.name = TextAttribute(a, "name");
    l.width = IntAttribute(a, "width");
    l.height = IntAttribute(a, "height");
    l.offsetX = IntAttribute(a, "offsetx");
    l.offsetY = IntAttribute(a, "offsety");
    // TMX may leave visible out for a shown layer, so absence has to count as 1.
    l.visible = IntAttribute(a, "visible", 1) != 0;
    tmx->layers.push_back(l);
}

} // namespace

// Tile sets and layers are appended without clearing, so each file needs a fresh TmxFile.
bool TmxFile::Read(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return false;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const QStringView element = xml.name();
        const QXmlStreamAttributes a = xml.attributes();
        if (element == QLatin1String("map")) ReadMap(a, this);
        else if (element == QLatin1String("tileset")) ReadTileSet(a, this);
        else if (element == QLatin1String("image")) ReadImage(a, this);
        else if (element == QLatin1String("layer")) ReadLayer(a, this);
        else if (element == QLatin1String("data") && !layers.empty()) {
            layers.back().encoding = TextAttribute(a, "encoding");
            layers.back().cells = CsvCells(xml.readElementText());
        }
    }
    // Well-formed XML without a map element leaves tileWidth at 0 and is refused here.
    return !xml.hasError() && tileWidth > 0;
}

int TmxFile::LeftMargin() const
{
    int margin = 0;
    // Offsets 0, -3 and 5 give 3: a layer shifted right yields a negative value, which loses to
    // the starting 0.
    for (const Layer& l : layers) margin = std::max(margin, -l.offsetX);
    return margin;
}

int TmxFile::TopMargin() const
{
    int margin = 0;
    for (const Layer& l : layers) margin = std::max(margin, -l.offsetY);
    return margin;
}

bool HasTiledRenderer() { return !QStandardPaths::findExecutable(QStringLiteral("tmxrasterizer")).isEmpty(); }

QImage RenderWithTiled(const std::string& tmxPath, const std::string& pngPath)
{
    QProcess process;
    process.start(QStringLiteral("tmxrasterizer"), {QString::fromStdString(tmxPath), QString::fromStdString(pngPath)});
    // A program that could not be started ends here too, since waitForFinished then returns false.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QImage();
    return QImage(QString::fromStdString(pngPath)).convertToFormat(QImage::Format_ARGB32);
}
