/*
 * Walks the records of an enhanced metafile and turns them into calls on a canvas that holds the
 * drawing state. The constructor validates the header and works out the frame and picture size;
 * play then cuts out one record at a time and hands it to playRecord, which decodes it or passes
 * it to the text, brush, region or bitmap method. Some records put pens, brushes and fonts into an
 * object table by index and later ones select them, so records have to run in file order. Canvas
 * and table are made afresh for each play, which leaves the player unchanged.
 */
#include "picture/emf_player.h"

#include "picture/byte_reader.h"
#include "picture/metafile_canvas.h"
#include "picture/metafile_dib.h"
#include "picture/metafile_object_table.h"
#include "picture/reader_support.h"
#include "picture/text_exception.h"

#include <QImage>

#include <bit>
#include <cmath>

using namespace PictureReading;

namespace {

constexpr const char* kFormat = "EMF";

enum Record : uint32_t {
    kHeader = 1, kPolyBezier = 2, kPolygon = 3, kPolyline = 4, kPolyBezierTo = 5, kPolylineTo = 6, kPolyPolyline = 7,
    kPolyPolygon = 8, kSetWindowExtEx = 9, kSetWindowOrgEx = 10, kSetViewportExtEx = 11, kSetViewportOrgEx = 12,
    kEof = 14, kSetPixelV = 15, kSetMapMode = 17, kSetBkMode = 18, kSetPolyFillMode = 19, kSetRop2 = 20,
    kSetTextAlign = 22, kSetTextColor = 24, kSetBkColor = 25, kOffsetClipRgn = 26, kMoveToEx = 27,
    kExcludeClipRect = 29, kIntersectClipRect = 30, kScaleViewportExtEx = 31, kScaleWindowExtEx = 32, kSaveDc = 33,
    kRestoreDc = 34, kSetWorldTransform = 35, kModifyWorldTransform = 36, kSelectObject = 37, kCreatePen = 38,
    kCreateBrushIndirect = 39, kDeleteObject = 40, kAngleArc = 41, kEllipse = 42, kRectangle = 43, kRoundRect = 44,
    kArc = 45, kChord = 46, kPie = 47, kCreatePalette = 49, kLineTo = 54, kArcTo = 55, kPolyDraw = 56,
    kSetArcDirection = 57, kBeginPath = 59, kEndPath = 60, kCloseFigure = 61, kFillPath = 62, kStrokeAndFillPath = 63,
    kStrokePath = 64, kSelectClipPath = 67, kAbortPath = 68, kFillRgn = 71, kPaintRgn = 74, kExtSelectClipRgn = 75,
    kBitBlt = 76, kStretchBlt = 77, kSetDiBitsToDevice = 80, kStretchDiBits = 81, kExtCreateFontIndirectW = 82,
    kExtTextOutA = 83, kExtTextOutW = 84, kPolyBezier16 = 85, kPolygon16 = 86, kPolyline16 = 87,
    kPolyBezierTo16 = 88, kPolylineTo16 = 89, kPolyPolyline16 = 90, kPolyPolygon16 = 91, kPolyDraw16 = 92,
    kCreateMonoBrush = 93, kCreateDibPatternBrushPt = 94, kExtCreatePen = 95, kAlphaBlend = 114,
};

// Set in an object index, this bit means a predefined object instead of an entry in the table:
// 0x80000005 selects stock object 5, the null brush.
constexpr uint32_t kStockObject = 0x80000000;
constexpr uint32_t kRecordHeaderBytes = 8; // type and size
constexpr uint32_t kMaxRegionRects = 4096;

int32_t S32(CByteReader& in) { return int32_t(in.le32()); }
// Reinterprets the four bytes as a float; a plain cast would convert the integer's value instead.
float F32(CByteReader& in) { return std::bit_cast<float>(in.le32()); }

// Reads two signed coordinates, 16 bits each when small and 32 bits otherwise. x goes into a
// variable first because the evaluation order of constructor arguments is unspecified and both
// reads move the same cursor.
QPointF Point(CByteReader& in, bool small)
{
    if (small) {
        const int16_t x = int16_t(in.le16());
        return QPointF(x, int16_t(in.le16()));
    }
    const int32_t x = S32(in);
    return QPointF(x, S32(in));
}

// Declarators are initialised from left to right, so the edges are read in stored order. They are
// kept as given: a right edge less than the left yields a negative width, which the player's
// constructor tests for.
QRectF Box(CByteReader& in)
{
    const int32_t left = S32(in), top = S32(in), right = S32(in), bottom = S32(in);
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Checks the size before allocating, so that a false count cannot demand a huge vector. The 64-bit
// count keeps the product from wrapping: 0x20000000 points of 8 bytes would come to 0 in 32 bits.
std::vector<QPointF> Points(CByteReader& in, uint64_t count, bool small)
{
    if (count * (small ? 4 : 8) > in.remaining()) throw CTextException::EndOfFile();
    std::vector<QPointF> points(static_cast<size_t>(count));
    for (QPointF& p : points) p = Point(in, small);
    return points;
}

QTransform Xform(CByteReader& in)
{
    const double m11 = F32(in), m12 = F32(in), m21 = F32(in), m22 = F32(in), dx = F32(in), dy = F32(in);
    return QTransform(m11, m12, m21, m22, dx, dy);
}

// Builds the predefined object for a stock number, which is the index without its top bit. The
// fonts all come out as a default MetafileFont, and numbers not listed give an unused object
// instead of an error.
MetafileObject StockObject(uint32_t which)
{
    auto brush = [](uint32_t style, int grey) {
        MetafileBrush b;
        b.style = style;
        b.color = qRgb(grey, grey, grey);
        return b;
    };
    auto pen = [](uint32_t style, int grey) {
        MetafilePen p;
        p.style = style;
        p.color = qRgb(grey, grey, grey);
        return p;
    };
    switch (which) {
    case 0: case 18: return brush(0, 255); // WHITE_BRUSH, DC_BRUSH
    case 1: return brush(0, 0xC0);
    case 2: return brush(0, 0x80);
    case 3: return brush(0, 0x40);
    case 4: return brush(0, 0);
    case 5: return brush(1, 0);             // NULL_BRUSH
    case 6: return pen(0, 255);             // WHITE_PEN
    case 7: case 19: return pen(0, 0);      // BLACK_PEN, DC_PEN
    case 8: return pen(5, 0);               // NULL_PEN
    case 10: case 11: case 12: case 13: case 14: case 16: case 17: return MetafileFont{};
    default: return MetafileUnusedObject{};
    }
}

// A slice of the record named by an offset and a size counted from the record's start.
const uint8_t* Slice(CByteReader& record, uint32_t offset, uint32_t size)
{
    // The sum is taken in 64 bits, so an offset near the 32-bit limit cannot wrap back into range.
    // An offset below 8 would point at the record's type and size, and is refused even for an
    // empty slice. Testing here reports corrupt data, where seek and take would throw the
    // end-of-file error.
    if (uint64_t(offset) + size > record.size() || offset < 8)
        throw Corrupt(kFormat, "a bitmap in a record lies outside the record.");
    record.seek(offset);
    return record.take(size);
}

// One record: where it starts, its type and a reader over the record alone (offsets inside a
// record count from its start), standing after the type and size.
struct EmfRecord
{
    size_t at;
    uint32_t type;
    CByteReader body;
};

// Cuts the next record out of the file. Throws code 11 when the record passes the end of the
// data, corrupt data for a size smaller than the record's own type and size.
EmfRecord NextRecord(CByteReader& records)
{
    const size_t at = records.position();
    const uint32_t type = records.le32(), size = records.le32();
    if (size < kRecordHeaderBytes)
        throw Corrupt(kFormat, "a record at byte " + std::to_string(at) + " has a size of " + std::to_string(size) + " bytes.");
    // Goes back to the start so that the slice includes the type and size, from which offsets
    // inside the record count. Cutting the slice also moves the file's cursor to the next record,
    // however much of the body is read later: a record of 20 bytes at 100 leaves it at 120.
    records.seek(at);
    EmfRecord record{at, type, records.slice(size)};
    record.body.skip(kRecordHeaderBytes);
    return record;
}

} // namespace

// Reads the header through a reader of its own, so m_records stays at byte 0. play therefore meets
// the header again as the first record, and playRecord ignores its type.
CEmfPlayer::CEmfPlayer(const uint8_t* data, size_t size) : m_records(data, size)
{
    CByteReader in(data, size);
    const uint32_t type = in.le32(), recordSize = in.le32();
    // The device sizes start at byte 72 and take 16 bytes, so a record of 88 bytes holds all the
    // fields read below.
    if (type != kHeader || recordSize < 88 || recordSize > size) throw Corrupt(kFormat, "the header record is not valid.");
    const QRectF bounds = Box(in), frame = Box(in);
    in.seek(72);
    const int32_t devicePixelsX = S32(in), devicePixelsY = S32(in), deviceMmX = S32(in), deviceMmY = S32(in);
    // Used when the header's device sizes are not all positive: 96 dots per inch, about 3.78
    // pixels per millimetre.
    double perMmX = 96 / 25.4, perMmY = 96 / 25.4;
    if (devicePixelsX > 0 && devicePixelsY > 0 && deviceMmX > 0 && deviceMmY > 0)
        perMmX = double(devicePixelsX) / deviceMmX, perMmY = double(devicePixelsY) / deviceMmY;
    // The canvas gets a single scale, the horizontal one, even when the two directions differ.
    m_deviceUnitsPerMm = perMmX;

    if (frame.width() > 0 && frame.height() > 0) {
        // A device of 1920 pixels over 480 mm has 4 pixels per mm, so a frame 10000 units wide
        // (100 mm) spans 400 device pixels here. The picture size below does not depend on the
        // device: 10000 * 96 / 2540 is about 378 pixels.
        m_frame = QRectF(frame.left() * perMmX / 100, frame.top() * perMmY / 100, frame.width() * perMmX / 100,
                         frame.height() * perMmY / 100);
        m_pictureSize = QSizeF(frame.width() * 96 / 2540, frame.height() * 96 / 2540);
    } else if (bounds.width() >= 0 && bounds.height() >= 0) {
        // A width or height of 0 passes the test above because it still covers one pixel: bounds
        // from 5 to 5 give a width of 1.
        m_frame = QRectF(bounds.left(), bounds.top(), bounds.width() + 1, bounds.height() + 1); // bounds are inclusive
        m_pictureSize = m_frame.size();
    } else {
        throw Corrupt(kFormat, "the header gives the picture no size.");
    }
}

void CEmfPlayer::play(QImage& image) const
{
    CMetafileCanvas canvas(image, m_frame, m_deviceUnitsPerMm);
    CMetafileObjectTable objects;

    // A copy, so that the member stays at the first record and the picture can be played again.
    CByteReader records = m_records;
    while (!records.atEnd()) { // a file that ends after a whole record without the end record plays what it has
        EmfRecord record = NextRecord(records);
        if (record.type == kEof) break;
        // The body is a reader over this record alone, so running out of bytes in it is treated as
        // a record too short for its own fields, and becomes a corrupt-data error naming the
        // record. NextRecord stays outside the try, so a file cut off in the middle of a record
        // still reports code 11.
        try {
            playRecord(record.type, record.body, canvas, objects);
        } catch (const CTextException& e) {
            if (e.getCode() != CTextException::kEndOfFile) throw;
            throw Corrupt(kFormat, "record " + std::to_string(record.type) + " at byte " + std::to_string(record.at) + " is too short.");
        }
    }
}

// Decodes the fields in stored order and makes the matching canvas call. The reader must stand
// just after the type and size. Fields left unread do no harm, since play has already moved on by
// the record's declared size.
void CEmfPlayer::playRecord(uint32_t type, CByteReader& in, CMetafileCanvas& canvas, CMetafileObjectTable& objects) const
{
    switch (type) {
    case kSetWindowExtEx:
    case kSetViewportExtEx: {
        const QPointF e = Point(in, false);
        if (type == kSetWindowExtEx)
            canvas.setWindowExt(QSizeF(e.x(), e.y()));
        else
            canvas.setViewportExt(QSizeF(e.x(), e.y()));
        break;
    }
    case kSetWindowOrgEx: canvas.setWindowOrg(Point(in, false)); break;
    case kSetViewportOrgEx: canvas.setViewportOrg(Point(in, false)); break;
    case kScaleViewportExtEx:
    case kScaleWindowExtEx: {
        // Read into variables first: written as call arguments, the four reads could happen in any
        // order.
        const int32_t xNum = S32(in), xDenom = S32(in), yNum = S32(in), yDenom = S32(in);
        if (type == kScaleWindowExtEx)
            canvas.scaleWindowExt(xNum, xDenom, yNum, yDenom);
        else
            canvas.scaleViewportExt(xNum, xDenom, yNum, yDenom);
        break;
    }
    case kSetPixelV: {
        const QPointF p = Point(in, false);
        canvas.setPixel(p, MetafileColor(in.le32()));
        break;
    }
    case kSetMapMode: canvas.setMapMode(in.le32()); break;
    case kSetBkMode: canvas.setBkMode(in.le32()); break;
    case kSetPolyFillMode: canvas.setPolyFillMode(in.le32()); break;
    case kSetRop2: canvas.setRop2(in.le32()); break;
    case kSetTextAlign: canvas.setTextAlign(in.le32()); break;
    case kSetTextColor: canvas.setTextColor(MetafileColor(in.le32())); break;
    case kSetBkColor: canvas.setBkColor(MetafileColor(in.le32())); break;
    case kSetArcDirection: canvas.setArcDirection(in.le32()); break;
    case kOffsetClipRgn: canvas.offsetClip(Point(in, false)); break;
    case kMoveToEx: canvas.moveTo(Point(in, false)); break;
    case kLineTo: canvas.lineTo(Point(in, false)); break;
    case kExcludeClipRect: canvas.excludeClipRect(Box(in)); break;
    case kIntersectClipRect: canvas.intersectClipRect(Box(in)); break;
    case kSaveDc: canvas.saveDc(); break;
    case kRestoreDc: canvas.restoreDc(S32(in)); break;
    // Shares the call of the modify record below, with a fixed mode of 4 in place of one read from
    // the record.
    case kSetWorldTransform: canvas.modifyWorldTransform(Xform(in), 4); break;
    case kModifyWorldTransform: {
        // The matrix is stored before the mode, so it is read in a statement of its own to keep
        // that order.
        const QTransform t = Xform(in);
        canvas.modifyWorldTransform(t, in.le32());
        break;
    }
    case kSelectObject: {
        const uint32_t index = in.le32();
        // The top bit decides where the object comes from. An index with nothing in the table
        // selects nothing, and the current object stays in use.
        if (index & kStockObject)
            canvas.selectObject(StockObject(index & ~kStockObject));
        else if (const MetafileObject* object = objects.get(index))
            canvas.selectObject(*object);
        break;
    }
    case kDeleteObject: objects.remove(in.le32()); break;
    case kCreatePen: {
        const uint32_t index = in.le32();
        MetafilePen pen;
        pen.style = in.le32();
        pen.width = S32(in);
        // The width is stored as a point, of which only x counts.
        in.skip(4);
        pen.color = MetafileColor(in.le32());
        objects.put(index, pen);
        break;
    }
    case kExtCreatePen: {
        const uint32_t index = in.le32();
        in.skip(16); // an optional bitmap for pattern pens, drawn here with the pen colour
        MetafilePen pen;
        const uint32_t style = in.le32();
        // The low 16 bits hold the line style, end caps and joins. Bit 0x10000 marks a geometric
        // pen, the kind that has a width of its own. For a cosmetic pen the width field is still
        // skipped, so that the brush style is read from its right place.
        pen.style = style & 0xFFFF;
        pen.width = (style & 0x10000) ? double(in.le32()) : (in.skip(4), 0.0); // cosmetic pens are one pixel wide
        const uint32_t brushStyle = in.le32();
        pen.color = MetafileColor(in.le32());
        in.skip(4); // hatch
        const uint32_t entries = in.le32();
        // Compared in 64 bits, because the entry count times 4 could wrap in 32. At most 64 dash
        // lengths are kept, and the others can stay unread because nothing after them is needed.
        if (uint64_t(entries) * 4 > in.remaining()) throw CTextException::EndOfFile();
        for (uint32_t k = 0; k < entries && k < 64; ++k) pen.dashes.push_back(in.le32());
        // Swaps only the low four bits, the line style, for 5, the null pen, and keeps caps and
        // joins: 0x0102 becomes 0x0105.
        if (brushStyle == 1) pen.style = (pen.style & ~0xFu) | 5; // a hollow brush draws nothing
        objects.put(index, pen);
        break;
    }
    case kCreateBrushIndirect: {
        const uint32_t index = in.le32();
        MetafileBrush brush;
        brush.style = in.le32();
        brush.color = MetafileColor(in.le32());
        brush.hatch = in.le32();
        objects.put(index, brush);
        break;
    }
    case kExtCreateFontIndirectW: {
        const uint32_t index = in.le32();
        MetafileFont font;
        font.height = S32(in);
        in.skip(4); // width
        font.escapement = S32(in);
        in.skip(4); // orientation
        font.weight = S32(in);
        font.italic = in.u8() != 0;
        font.underline = in.u8() != 0;
        font.strikeOut = in.u8() != 0;
        font.charset = in.u8();
        // Four fields of one byte each: the two precisions, the quality, and the pitch and family.
        in.skip(4);
        // The face name has up to 32 UTF-16 units and ends at the first zero. A record that stops
        // early keeps the part of the name it has instead of failing.
        for (int k = 0; k < 32 && in.remaining() >= 2; ++k) {
            const uint16_t c = in.le16();
            if (c == 0) break;
            font.face.append(QChar(c));
        }
        objects.put(index, font);
        break;
    }
    case kCreatePalette: objects.put(in.le32(), MetafileUnusedObject{}); break;
    case kCreateMonoBrush:
    case kCreateDibPatternBrushPt: playPatternBrush(in, objects); break;
    case kPolyBezier: case kPolygon: case kPolyline: case kPolyBezierTo: case kPolylineTo:
    case kPolyBezier16: case kPolygon16: case kPolyline16: case kPolyBezierTo16: case kPolylineTo16: {
        const bool small = type >= kPolyBezier16;
        in.skip(16); // bounds
        const auto points = Points(in, in.le32(), small);
        // The 16-bit types run from 85 in the same order as the 32-bit ones from 2, so one
        // subtraction maps them: 87 - 85 + 2 = 4, a polyline.
        switch (small ? type - kPolyBezier16 + kPolyBezier : type) {
        case kPolyBezier: canvas.polyBezier(points); break;
        case kPolygon: canvas.polygon(points); break;
        case kPolyline: canvas.polyline(points); break;
        case kPolyBezierTo: canvas.polyBezierTo(points); break;
        default: canvas.polylineTo(points); break;
        }
        break;
    }
    case kPolyPolyline: case kPolyPolygon: case kPolyPolyline16: case kPolyPolygon16: {
        const bool small = type == kPolyPolyline16 || type == kPolyPolygon16;
        in.skip(16);
        const uint32_t figures = in.le32(), total = in.le32();
        // Tested before the vector is allocated, so the figure count can never ask for more memory
        // than the record's bytes justify.
        if (uint64_t(figures) * 4 > in.remaining()) throw CTextException::EndOfFile();
        std::vector<uint32_t> counts(figures);
        uint64_t sum = 0;
        for (uint32_t& c : counts) sum += (c = in.le32());
        // The sum is 64 bits wide, so many large counts cannot wrap below the total. Fewer points
        // than declared are accepted, and Points still checks each figure against the bytes left.
        if (sum > total) throw Corrupt(kFormat, "a poly-polygon has more points than it declares.");
        std::vector<std::vector<QPointF>> all;
        for (uint32_t c : counts) all.push_back(Points(in, c, small));
        if (type == kPolyPolygon || type == kPolyPolygon16)
            canvas.polyPolygon(all);
        else
            canvas.polyPolyline(all);
        break;
    }
    case kPolyDraw:
    case kPolyDraw16: {
        in.skip(16);
        const uint32_t count = in.le32();
        const auto points = Points(in, count, type == kPolyDraw16);
        // The kinds follow all the points, one byte for each, so the points must be read first.
        const uint8_t* kinds = in.take(count);
        // Where a figure that does not begin with a move closes to: the position the canvas had
        // before this record.
        QPointF figureStart = canvas.currentPosition();
        for (uint32_t k = 0; k < count; ++k) {
            // Bit 0 asks for the figure to be closed and the remaining bits give the kind. With
            // kinds 6, 4, 4, 5 the loop moves to point 0, draws one curve through points 1 to 3,
            // and then finds bit 0 set on the last and draws a line back to point 0.
            const uint8_t kind = kinds[k] & ~1u;
            if (kind == 6) {
                canvas.moveTo(points[k]);
                figureStart = points[k];
            } else if (kind == 4 && k + 2 < count) {
                canvas.polyBezierTo({points[k], points[k + 1], points[k + 2]});
                // Leaves k on the curve's end point, so the closing bit below is taken from that
                // one and not from a control point. Curve points with fewer than two more after
                // them are drawn as lines.
                k += 2;
            } else {
                canvas.lineTo(points[k]);
            }
            if (kinds[k] & 1) canvas.lineTo(figureStart);
        }
        break;
    }
    case kAngleArc: {
        const QPointF centre = Point(in, false);
        const uint32_t radius = in.le32();
        const float start = F32(in), sweep = F32(in);
        canvas.angleArc(centre, radius, start, sweep);
        break;
    }
    case kEllipse: canvas.ellipse(Box(in)); break;
    case kRectangle: canvas.rectangle(Box(in)); break;
    case kRoundRect: {
        const QRectF box = Box(in);
        const QPointF corner = Point(in, false);
        canvas.roundRect(box, QSizeF(corner.x(), corner.y()));
        break;
    }
    case kArc: case kChord: case kPie: case kArcTo: {
        const QRectF box = Box(in);
        const QPointF start = Point(in, false), end = Point(in, false);
        // ArcTo uses the same figure as Arc; only the last argument of the call below sets it
        // apart.
        const auto kind = type == kChord ? CMetafileCanvas::kChord : type == kPie ? CMetafileCanvas::kPie : CMetafileCanvas::kArc;
        canvas.arcFigure(kind, box, start, end, type == kArcTo);
        break;
    }
    case kBeginPath: canvas.beginPath(); break;
    case kEndPath: canvas.endPath(); break;
    case kCloseFigure: canvas.closeFigure(); break;
    case kFillPath: canvas.fillPath(); break;
    case kStrokeAndFillPath: canvas.strokeAndFillPath(); break;
    case kStrokePath: canvas.strokePath(); break;
    case kAbortPath: canvas.abortPath(); break;
    case kSelectClipPath: canvas.selectClipPath(in.le32()); break;
    case kExtSelectClipRgn:
    case kFillRgn:
    case kPaintRgn: playRegion(type, in, canvas, objects); break;
    case kBitBlt: case kStretchBlt: case kSetDiBitsToDevice: case kStretchDiBits: case kAlphaBlend: playBitmap(type, in, canvas); break;
    case kExtTextOutA:
    case kExtTextOutW: playText(type, in, canvas); break;
    default: break; // comments, palettes, colour management and the like change nothing drawn here
    }
}

// Draws a text record. The fixed fields come first; the characters and the advances are found
// through offsets from the record's start, so the reader must cover the whole record, type and
// size included.
void CEmfPlayer::playText(uint32_t type, CByteReader& in, CMetafileCanvas& canvas) const
{
    in.skip(16 + 12); // bounds, graphics mode, scales
    const QPointF reference = Point(in, false);
    const uint32_t count = in.le32(), textOffset = in.le32(), options = in.le32();
    const QRectF box = Box(in);
    const uint32_t dxOffset = in.le32();
    const bool wide = type == kExtTextOutW;
    in.seek(textOffset);
    // take checks the length before the string is sized, so a false count ends in an error instead
    // of a huge allocation.
    const uint8_t* bytes = in.take(size_t(count) * (wide ? 2 : 1));
    QString text;
    if (wide) {
        text.resize(qsizetype(count));
        for (uint32_t k = 0; k < count; ++k) text[qsizetype(k)] = QChar(uint16_t(bytes[2 * k] | bytes[2 * k + 1] << 8));
    } else {
        text = CMetafileCanvas::Windows1252Text(bytes, count);
    }
    std::vector<double> dx;
    const uint64_t step = (options & 0x2000) ? 8 : 4; // ETO_PDY: a vertical advance follows each horizontal one
    // The advances are optional: with an offset below 8, or a table that does not fit in the
    // record, dx stays empty and the text is still drawn. The offset is compared with the size
    // first, since the subtraction would wrap otherwise. Ten characters need 40 bytes, or 80 with
    // vertical advances.
    if (dxOffset >= 8 && dxOffset <= in.size() && uint64_t(count) * step <= in.size() - dxOffset) {
        in.seek(dxOffset);
        for (uint32_t k = 0; k < count; ++k) {
            dx.push_back(S32(in));
            if (step == 8) in.skip(4);
        }
    }
    // The box is passed on only when the opaque bit (2) or the clipping bit (4) is set; otherwise
    // the canvas gets no rectangle at all.
    canvas.textOut(reference, text, options, (options & 6) ? std::optional<QRectF>(box) : std::nullopt, dx);
}

// Creates a brush from a bitmap stored in the record, for both the monochrome and the colour
// record, and puts it into the table at the index the record gives.
void CEmfPlayer::playPatternBrush(CByteReader& in, CMetafileObjectTable& objects) const
{
    const uint32_t index = in.le32(), usage = in.le32(), bmiOffset = in.le32(), bmiSize = in.le32(), bitsOffset = in.le32(),
                   bitsSize = in.le32();
    MetafileBrush brush;
    // Style 3 is a pattern brush; the catch below turns it into style 0, a solid one.
    brush.style = 3;
    try {
        const uint8_t* header = Slice(in, bmiOffset, bmiSize);
        const uint8_t* bits = Slice(in, bitsOffset, bitsSize);
        brush.pattern = DecodeMetafileDib(header, bmiSize, bits, bitsSize, usage).image;
    } catch (const CTextException& e) {
        // Only an unsupported kind of bitmap is replaced by a colour. Offsets outside the record
        // and other errors go on to play and end the playback.
        if (e.getCode() != CTextException::kUnsupported) throw;
        brush.style = 0; // a pattern that cannot be read paints grey
        brush.color = qRgb(128, 128, 128);
    }
    // Reached with the grey brush too, so that a later record selecting this index finds a brush.
    objects.put(index, brush);
}

// Handles three records that carry a list of rectangles. The clip record starts with the data size
// and a mode; the fill and paint records start with 16 bytes of bounds, and fill adds a brush
// index after the size.
void CEmfPlayer::playRegion(uint32_t type, CByteReader& in, CMetafileCanvas& canvas, CMetafileObjectTable& objects) const
{
    uint32_t mode = 5, brushIndex = 0;
    uint32_t dataSize = 0;
    if (type == kExtSelectClipRgn) {
        dataSize = in.le32();
        mode = in.le32();
    } else {
        in.skip(16);
        dataSize = in.le32();
        if (type == kFillRgn) brushIndex = in.le32();
    }
    std::vector<QRectF> rects;
    // The region data opens with a 32-byte header, so a smaller size means no rectangles. The clip
    // record then passes an empty list on with its mode, and the other two paint nothing.
    if (dataSize >= 32) {
        const uint8_t* data = in.take(dataSize);
        CByteReader region(data, dataSize);
        region.skip(8);
        const uint32_t count = region.le32();
        region.skip(20);
        // The header has been read in full here (8 + 4 + 20 bytes), so what remains is rectangles
        // of 16 bytes: region data of 64 bytes can hold two.
        if (uint64_t(count) * 16 > region.remaining()) throw Corrupt(kFormat, "a region has more rectangles than bytes.");
        // Clipping to a region of more rectangles than this would cost more than it shows.
        for (uint32_t k = 0; k < count && k < kMaxRegionRects; ++k) rects.push_back(Box(region));
    }
    if (type == kExtSelectClipRgn) {
        canvas.selectClipRegion(rects, mode);
        return;
    }
    // Saved and restored around the painting, so that the fill record's brush does not stay
    // selected for later records. The paint record selects none and uses the current brush.
    canvas.saveDc();
    if (type == kFillRgn) {
        if (const MetafileObject* brush = (brushIndex & kStockObject) ? nullptr : objects.get(brushIndex)) canvas.selectObject(*brush);
        if (brushIndex & kStockObject) canvas.selectObject(StockObject(brushIndex & ~kStockObject));
    }
    for (const QRectF& r : rects) canvas.patBlt(r, 0x00F00021);
    canvas.restoreDc(-1);
}

// Reads two record layouts into one set of variables, then draws them in one way. Records without
// a bitmap become a pattern operation; the others are decoded, faded if they blend, and drawn from
// a source rectangle counted from the top of the image.
void CEmfPlayer::playBitmap(uint32_t type, CByteReader& in, CMetafileCanvas& canvas) const
{
    in.skip(16); // bounds
    const int32_t x = S32(in), y = S32(in);
    int32_t destW = 0, destH = 0, srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    // The raster operation starts as a plain source copy, which stays for the records that carry
    // none, SetDIBitsToDevice and AlphaBlend.
    uint32_t rop = 0x00CC0020, usage = 0, bmiOffset = 0, bmiSize = 0, bitsOffset = 0, bitsSize = 0;
    double opacity = 1;
    bool fromBottom = false;
    if (type == kSetDiBitsToDevice || type == kStretchDiBits) {
        srcX = S32(in), srcY = S32(in), srcW = S32(in), srcH = S32(in);
        bmiOffset = in.le32(), bmiSize = in.le32(), bitsOffset = in.le32(), bitsSize = in.le32(), usage = in.le32();
        if (type == kStretchDiBits) {
            rop = in.le32();
            destW = S32(in), destH = S32(in);
        } else {
            // This record has no destination size, because it draws the source without scaling.
            destW = srcW, destH = srcH;
        }
        fromBottom = true;
    } else { // BitBlt, StretchBlt, AlphaBlend: a source device holding a bitmap
        destW = S32(in), destH = S32(in);
        // One field with two meanings: the blend function for AlphaBlend, the raster operation for
        // the others. A blend value of 0x00800000 gives 128 / 255, an opacity of about 0.5.
        const uint32_t blend = in.le32();
        if (type == kAlphaBlend)
            opacity = ((blend >> 16) & 255) / 255.0; // the constant alpha; the pixels' own alpha is not drawn
        else
            rop = blend;
        srcX = S32(in), srcY = S32(in);
        in.skip(24 + 4); // source transform, source background
        usage = in.le32(), bmiOffset = in.le32(), bmiSize = in.le32(), bitsOffset = in.le32(), bitsSize = in.le32();
        // BitBlt stores no source size, so the destination's is used; the other two store theirs
        // after the bitmap's offsets and sizes.
        srcW = destW, srcH = destH;
        if (type != kBitBlt) srcW = S32(in), srcH = S32(in);
    }
    const QRectF dest(x, y, destW, destH);
    if (bmiSize == 0) { // no source: a pattern operation
        canvas.patBlt(dest, rop);
        return;
    }
    // A fully transparent blend shows nothing, so the bitmap is not even decoded.
    if (opacity <= 0) return;
    MetafileDib dib;
    try {
        const uint8_t* header = Slice(in, bmiOffset, bmiSize);
        const uint8_t* bits = Slice(in, bitsOffset, bitsSize);
        dib = DecodeMetafileDib(header, bmiSize, bits, bitsSize, usage);
    } catch (const CTextException& e) {
        // Gives up this bitmap alone, and the records after it still play.
        if (e.getCode() == CTextException::kUnsupported) return; // a bitmap kind the kit does not read
        throw;
    }
    // Paints the bitmap at the constant opacity onto a transparent image of the same size. The
    // result carries its fading in its alpha channel, so it has to be blended over the picture
    // instead of copied.
    if (opacity < 1) {
        QImage faded(dib.image.size(), QImage::Format_ARGB32_Premultiplied);
        faded.fill(Qt::transparent);
        QPainter p(&faded);
        p.setOpacity(opacity);
        p.drawImage(0, 0, dib.image);
        p.end();
        dib.image = faded;
        rop = CMetafileCanvas::kBlendOver;
    }
    // The DIB records count srcY from the bottom of a bottom-up bitmap, so it is turned into a
    // distance from the top: with 100 rows, srcY 10 and srcH 30, the top is 60. Starting from a
    // double keeps extreme values from overflowing an int.
    const double top = fromBottom && dib.bottomUp ? double(dib.image.height()) - srcY - srcH : srcY;
    canvas.drawBitmap(dest, dib.image, QRectF(srcX, top, srcW, srcH), rop);
}
