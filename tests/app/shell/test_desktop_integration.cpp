// The files `cmake --install` puts on the desktop: the menu entry and the .qmws file type must
// name the same type, and the type must recognise the files the editor writes.
#include "workspace/chunk_file.h"

#include <QFile>
#include <QMap>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

QString Resource(const char* name) { return QStringLiteral(QM_SOURCE_DIR "/app/resources/") + QLatin1String(name); }

struct MimeType
{
    QString type;
    QStringList globs;
    QStringList magic;
};

MimeType ReadMimeType()
{
    MimeType result;
    QFile file(Resource("quillmere-workspace.xml"));
    if (!file.open(QIODevice::ReadOnly)) return result;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("mime-type")) result.type = xml.attributes().value("type").toString();
        if (xml.name() == QLatin1String("glob")) result.globs << xml.attributes().value("pattern").toString();
        if (xml.name() == QLatin1String("match")) result.magic << xml.attributes().value("value").toString();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return result;
}

// The keys of the desktop entry's main group.
QMap<QString, QString> ReadDesktopEntry()
{
    QMap<QString, QString> keys;
    QFile file(Resource("quillmere.desktop"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return keys;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith('[')) inEntry = line == QLatin1String("[Desktop Entry]");
        const qsizetype equals = line.indexOf('=');
        if (inEntry && equals > 0) keys.insert(line.left(equals), line.mid(equals + 1));
    }
    return keys;
}

QString Hex(uint32_t value) { return QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0')).toUpper().replace("0X", "0x"); }

TEST(DesktopIntegrationTest, TheMenuEntryOpensWorkspacesOfTheInstalledType)
{
    const MimeType mime = ReadMimeType();
    EXPECT_EQ(mime.type, "application/x-quillmere-workspace");
    EXPECT_EQ(mime.globs, QStringList{"*.qmws"});
    // Both byte orders of the container's magic that the editor reads.
    EXPECT_EQ(mime.magic, (QStringList{Hex(CChunkFile::kMagic), Hex(CChunkFile::kSwappedMagic)}));

    const QMap<QString, QString> entry = ReadDesktopEntry();
    EXPECT_EQ(entry.value("Type"), "Application");
    EXPECT_EQ(entry.value("Exec"), "quillmere %f");
    EXPECT_EQ(entry.value("Icon"), "quillmere");
    EXPECT_EQ(entry.value("MimeType").split(';', Qt::SkipEmptyParts), QStringList{mime.type});
    EXPECT_TRUE(QFile::exists(Resource("quillmere.svg")));
}

} // namespace
