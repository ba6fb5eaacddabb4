#pragma once
#include <QColor>
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

// A colour as metafiles store it (a COLORREF): red in the low byte, then green, then blue.
inline QRgb MetafileColor(uint32_t colorRef)
{
    return qRgb(int(colorRef & 255), int((colorRef >> 8) & 255), int((colorRef >> 16) & 255));
}

// The drawing objects a metafile creates, as plain values: selecting one copies it into the
// drawing state, so deleting it afterwards changes nothing already selected (as with GDI).
struct MetafilePen
{
    uint32_t style = 0;     // line style in bits 0-3, end cap in bits 8-11, join in bits 12-15
    double width = 0;       // logical units; 0 draws one pixel wide
    QRgb color = 0xFF000000;
    std::vector<double> dashes; // user style: dash and gap lengths in logical units
};

struct MetafileBrush
{
    uint32_t style = 0; // 0 solid, 1 none, 2 hatched, 3 and 5 pattern
    QRgb color = 0xFFFFFFFF;
    uint32_t hatch = 0;
    QImage pattern; // for pattern brushes
};

struct MetafileFont
{
    double height = 0; // logical units; negative: character height, positive: cell height
    double escapement = 0; // tenths of a degree, counter-clockwise
    int weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    uint8_t charset = 0;
    QString face;
};

// A slot taken by an object the player does not draw with (palettes, regions): it still holds its
// index so that later objects get the numbers the file expects.
struct MetafileUnusedObject
{
};

using MetafileObject = std::variant<MetafileUnusedObject, MetafilePen, MetafileBrush, MetafileFont>;

// The table of objects a metafile creates, selects and deletes by index. Windows metafiles put each
// new object in the lowest free slot (add); enhanced metafiles name the slot (put). The table
// grows as far as the file needs, up to the 65536 entries both formats can address.
class CMetafileObjectTable
{
public:
    static constexpr size_t kMaxEntries = 65536;

    // Puts the object in the lowest free slot and returns its index; throws CTextException when
    // every addressable slot is taken.
    size_t add(MetafileObject object);
    // Puts the object at `index`, replacing what was there; false when the index is out of reach.
    bool put(uint32_t index, MetafileObject object);
    // The object at `index`, or null for a free or unknown slot.
    const MetafileObject* get(uint32_t index) const;
    // Frees the slot; unknown indices are ignored.
    void remove(uint32_t index);

private:
    std::vector<std::variant<std::monostate, MetafileObject>> m_slots;
    size_t m_firstFree = 0; // no free slot lies below it, so adding does not rescan the whole table
};
