/*
 * Parses a Windows metafile and replays its records on a CMetafileCanvas. The constructor
 * validates the headers, settles the frame and the units per inch, and leaves a reader standing at
 * the first record; sizing and playing both start from that state and do not change it. Playing
 * cuts the file into records, each with a reader limited to its own parameters, and sends bitmap
 * records to one handler and the others to a large switch. Objects made by create records live in
 * a table that lasts for one run and are referred to by index from later records.
 */
#include "picture/wmf_player.h"

#include "picture/byte_reader.h"
#include "picture/metafile_canvas.h"
#include "picture/metafile_dib.h"
#include "picture/metafile_object_table.h"
#include "picture/reader_support.h"
#include "picture/text_exception.h"

#include <QImage>

#include <cmath>
#include <cstdio>

using namespace PictureReading;

namespace {

constexpr const char* kFormat = "WMF";
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kHeaderBytes = 18;
constexpr uint64_t kRecordHeaderBytes = 6; // size in 16-bit words, then the function

// The values are the function numbers as stored in the file. The high byte matters too: playBitmap
// uses it to work out the size of a blit without a bitmap.
enum Function : uint16_t {
    kEof = 0x0000, kSetBkColor = 0x0201, kSetBkMode = 0x0102, kSetMapMode = 0x0103, kSetRop2 = 0x0104,
    kSetPolyFillMode = 0x0106, kSetTextColor = 0x0209, kSetTextAlign = 0x012E, kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C, kSetViewportOrg = 0x020D, kSetViewportExt = 0x020E, kOffsetWindowOrg = 0x020F,
    kScaleWindowExt = 0x0410, kOffsetViewportOrg = 0x0211, kScaleViewportExt = 0x0412, kLineTo = 0x0213,
    kMoveTo = 0x0214, kExcludeClipRect = 0x0415, kIntersectClipRect = 0x0416, kArc = 0x0817, kEllipse = 0x0418,
    kPie = 0x081A, kRectangle = 0x041B, kRoundRect = 0x061C, kPatBlt = 0x061D, kSaveDc = 0x001E,
    kSetPixel = 0x041F, kOffsetClipRgn = 0x0220, kTextOut = 0x0521, kPolygon = 0x0324, kPolyline = 0x0325,
    kRestoreDc = 0x0127, kSelectObject = 0x012D, kChord = 0x0830, kExtTextOut = 0x0A32, kSetDibToDev = 0x0D33,
    kPolyPolygon = 0x0538, kDibBitBlt = 0x0940, kDibStretchBlt = 0x0B41, kDibCreatePatternBrush = 0x0142,
    kStretchDib = 0x0F43, kDeleteObject = 0x01F0, kCreatePalette = 0x00F7, kCreatePatternBrush = 0x01F9,
    kCreatePenIndirect = 0x02FA, kCreateFontIndirect = 0x02FB, kCreateBrushIndirect = 0x02FC, kCreateRegion = 0x06FF,
};

// Coordinates are signed: the stored word 0xFFFF must come out as -1, not 65535.
int16_t S16(CByteReader& in) { return int16_t(in.le16()); }

// These records are kept apart because their handler also needs the record's size in words.
// playBitmap treats whatever it has no case for as kDibBitBlt, so a function added here needs its
// own case there.
bool IsBitmapRecord(uint16_t function)
{
    return function == kDibBitBlt || function == kDibStretchBlt || function == kStretchDib || function == kSetDibToDev;
}

// One record: where it starts, its size in 16-bit words, its function and a reader over its
// parameters alone.
struct WmfRecord
{
    size_t at;
    uint32_t words;
    uint16_t function;
    CByteReader params;
};

// Cuts the next record out of the file. Throws code 11 when its header or its parameters pass the
// end of the data, corrupt data for a size smaller than the record's own header.
WmfRecord NextRecord(CByteReader& records)
{
    const size_t at = records.position();
    const uint32_t words = records.le32();
    const uint16_t function = records.le16();
    // Widened to 64 bits before doubling, since a size of 0x80000000 words would wrap to 0 in 32
    // bits. A record of 5 words has 10 bytes, 4 of them parameters.
    const uint64_t bytes = uint64_t(words) * 2;
    if (bytes < kRecordHeaderBytes)
        throw Corrupt(kFormat, "a record at byte " + std::to_string(at) + " has a size of " + std::to_string(bytes) + " bytes.");
    // Slicing moves `records` past the parameters whether or not a handler reads them all, so the
    // walk stays aligned on record starts. As the header alone is 6 bytes, each pass makes
    // progress.
    return WmfRecord{at, words, function, records.slice(size_t(bytes - kRecordHeaderBytes))};
}

// Points are stored x then y; most other parameters come in reverse order of the call.
QPointF ReversedPoint(CByteReader& in)
{
    // y goes into a variable first because the order in which constructor arguments are evaluated
    // is not fixed; two reads inside one call could swap the coordinates. The stored words 200,
    // 300 give the point (300, 200).
    const int16_t y = S16(in);
    return QPointF(S16(in), y);
}

QRectF ReversedBox(CByteReader& in)
{
    // Declarators in one statement are initialised from left to right, so their order here is the
    // order in the file. The same holds for the other multiple reads in this player.
    const int16_t bottom = S16(in), right = S16(in), top = S16(in), left = S16(in);
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

std::vector<QPointF> Points(CByteReader& in, size_t count)
{
    // Checked before allocating, at 4 bytes a point, so a false count fails without creating the
    // array. The end-of-file code is turned into a "too short" error by play().
    if (count * 4 > in.remaining()) throw CTextException::EndOfFile();
    std::vector<QPointF> points(count);
    for (QPointF& p : points) {
        const int16_t x = S16(in);
        p = QPointF(x, S16(in));
    }
    return points;
}

MetafileFont ReadFont(CByteReader& in)
{
    MetafileFont font;
    font.height = S16(in);
    in.skip(2); // width
    font.escapement = S16(in);
    in.skip(2); // orientation
    font.weight = S16(in);
    font.italic = in.u8() != 0;
    font.underline = in.u8() != 0;
    font.strikeOut = in.u8() != 0;
    font.charset = in.u8();
    in.skip(4); // precisions, quality, pitch and family
    std::string face;
    // The face name ends at a zero byte, after 32 bytes or with the record, whichever comes first,
    // so a record cut short after a name is still accepted.
    while (!in.atEnd() && face.size() < 32) {
        const char c = char(in.u8());
        if (c == 0) break;
        face += c;
    }
    font.face = CMetafileCanvas::Windows1252Text(reinterpret_cast<const uint8_t*>(face.data()), face.size());
    return font;
}

} // namespace

CWmfPlayer::CWmfPlayer(const uint8_t* data, size_t size)
{
    CByteReader in(data, size);
    size_t start = 0;
    bool placeable = false;
    // The size test keeps a file of under 4 bytes from failing here; it fails on the header read
    // below instead.
    if (size >= 4 && in.le32() == kPlaceableKey) {
        in.skip(2); // handle
        const int16_t left = S16(in), top = S16(in), right = S16(in), bottom = S16(in);
        const uint16_t inch = in.le16();
        m_frame = QRectF(left, top, double(right) - left, double(bottom) - top);
        // An inch value of 0 would lead to a division by zero in pictureSize(), so 1440 units are
        // assumed instead.
        m_unitsPerInch = inch != 0 ? inch : 1440;
        // The placeable header takes 22 bytes, of which 16 have been read; the seek below passes
        // over the rest. Without that header the seek goes back to 0, because the key test has
        // already consumed 4 bytes.
        start = 22;
        placeable = true;
    }
    in.seek(start);
    const uint16_t type = in.le16(), headerWords = in.le16();
    // The header gives its own length in 16-bit words, and 9 words are the 18 bytes of
    // kHeaderBytes.
    if ((type != 1 && type != 2) || headerWords != 9) throw Corrupt(kFormat, "the metafile header is not valid.");
    in.skip(kHeaderBytes - 4); // the rest of the header: a file that ends inside it has no records
    // Saved as the starting point for each walk through the records. findWindow() reads it, so it
    // has to be set before that call.
    m_records = in;
    if (!placeable) findWindow(m_frame);
    // Only zero is refused. A negative width or height is kept, and pictureSize() takes its
    // absolute value.
    if (m_frame.width() == 0 || m_frame.height() == 0) throw Corrupt(kFormat, "the picture has no size.");
}

// A metafile without placeable header says how large it is only through its window.
void CWmfPlayer::findWindow(QRectF& window) const
{
    // The search stops at the first extent and pairs it with the last origin seen before it, or
    // with (0, 0) if there was none. An origin that comes after the extent does not move the
    // frame.
    bool haveExtent = false;
    QPointF origin;
    // A copy, so the member stays at the first record for play().
    CByteReader records = m_records;
    while (!records.atEnd() && !haveExtent) {
        WmfRecord record = NextRecord(records);
        if (record.function == kEof) break;
        // A window record with under 4 bytes of parameters is passed over here rather than
        // reported; play() reports it when it reads the point.
        if (record.params.remaining() < 4) continue;
        if (record.function == kSetWindowOrg) origin = ReversedPoint(record.params);
        if (record.function == kSetWindowExt) {
            const QPointF extent = ReversedPoint(record.params);
            window = QRectF(origin, QSizeF(extent.x(), extent.y()));
            haveExtent = true;
        }
    }
    if (!haveExtent)
        throw Unsupported(kFormat, "the metafile has neither a placeable header nor a window extent, so its size is unknown.");
}

QSizeF CWmfPlayer::pictureSize() const
{
    // A frame 2880 units wide at 1440 units per inch is 2 inches, or 192 pixels. Without a
    // placeable header the units per inch stay at 96, so one window unit counts as one pixel.
    return QSizeF(std::abs(m_frame.width()) * 96 / m_unitsPerInch, std::abs(m_frame.height()) * 96 / m_unitsPerInch);
}

void CWmfPlayer::play(QImage& image) const
{
    // The last argument is the number of frame units in a millimetre, as an inch has 25.4 mm.
    CMetafileCanvas canvas(image, m_frame, m_unitsPerInch / 25.4);
    canvas.setMapMode(CMetafileCanvas::kMapAnisotropic);
    canvas.setWindowOrg(m_frame.topLeft());
    canvas.setWindowExt(m_frame.size());
    canvas.setViewportOrg(m_frame.topLeft());
    canvas.setViewportExt(m_frame.size());
    // Made anew for each run, so object indices start from an empty table whenever the picture is
    // played.
    CMetafileObjectTable objects;

    CByteReader records = m_records;
    while (!records.atEnd()) { // a file that ends after a whole record without the end record plays what it has
        // Stays outside the try block: a record that passes the end of the file keeps its
        // end-of-file code, while one whose parameters are too few for its function is reported as
        // corrupt.
        WmfRecord record = NextRecord(records);
        if (record.function == kEof) break;
        CByteReader& in = record.params;
        try {
            if (IsBitmapRecord(record.function))
                playBitmap(record.function, record.words, in, canvas);
            else
                playRecord(record.function, in, canvas, objects);
        } catch (const CTextException& e) {
            if (e.getCode() != CTextException::kEndOfFile) throw;
            char name[8];
            std::snprintf(name, sizeof name, "%04X", record.function);
            throw Corrupt(kFormat, std::string("record ") + name + " at byte " + std::to_string(record.at) + " is too short.");
        }
    }
}

void CWmfPlayer::playRecord(uint16_t function, CByteReader& in, CMetafileCanvas& canvas, CMetafileObjectTable& objects) const
{
    switch (function) {
    case kSetBkColor: canvas.setBkColor(MetafileColor(in.le32())); break;
    case kSetBkMode: canvas.setBkMode(in.le16()); break;
    case kSetMapMode: canvas.setMapMode(in.le16()); break;
    case kSetRop2: canvas.setRop2(in.le16()); break;
    case kSetPolyFillMode: canvas.setPolyFillMode(in.le16()); break;
    case kSetTextColor: canvas.setTextColor(MetafileColor(in.le32())); break;
    case kSetTextAlign: canvas.setTextAlign(in.le16()); break;
    case kSetWindowOrg: canvas.setWindowOrg(ReversedPoint(in)); break;
    case kSetWindowExt: {
        const QPointF e = ReversedPoint(in);
        canvas.setWindowExt(QSizeF(e.x(), e.y()));
        break;
    }
    case kSetViewportOrg: canvas.setViewportOrg(ReversedPoint(in)); break;
    case kSetViewportExt: {
        const QPointF e = ReversedPoint(in);
        canvas.setViewportExt(QSizeF(e.x(), e.y()));
        break;
    }
    case kOffsetWindowOrg: canvas.offsetWindowOrg(ReversedPoint(in)); break;
    case kOffsetViewportOrg: canvas.offsetViewportOrg(ReversedPoint(in)); break;
    case kScaleWindowExt:
    case kScaleViewportExt: {
        // Stored in reverse of the call, so the y pair comes before the x pair and each
        // denominator before its numerator.
        const int16_t yDenom = S16(in), yNum = S16(in), xDenom = S16(in), xNum = S16(in);
        if (function == kScaleWindowExt)
            canvas.scaleWindowExt(xNum, xDenom, yNum, yDenom);
        else
            canvas.scaleViewportExt(xNum, xDenom, yNum, yDenom);
        break;
    }
    case kLineTo: canvas.lineTo(ReversedPoint(in)); break;
    case kMoveTo: canvas.moveTo(ReversedPoint(in)); break;
    case kExcludeClipRect: canvas.excludeClipRect(ReversedBox(in)); break;
    case kIntersectClipRect: canvas.intersectClipRect(ReversedBox(in)); break;
    case kOffsetClipRgn: canvas.offsetClip(ReversedPoint(in)); break;
    case kArc:
    case kPie:
    case kChord: {
        // The end point is stored before the start point, and the box comes last.
        const QPointF end = ReversedPoint(in), start = ReversedPoint(in);
        const QRectF box = ReversedBox(in);
        const auto kind = function == kArc ? CMetafileCanvas::kArc : function == kPie ? CMetafileCanvas::kPie : CMetafileCanvas::kChord;
        canvas.arcFigure(kind, box, start, end);
        break;
    }
    case kEllipse: canvas.ellipse(ReversedBox(in)); break;
    case kRectangle: canvas.rectangle(ReversedBox(in)); break;
    case kRoundRect: {
        const int16_t height = S16(in), width = S16(in);
        canvas.roundRect(ReversedBox(in), QSizeF(width, height));
        break;
    }
    case kPatBlt: {
        // The 32-bit raster operation comes first, then height, width, y and x.
        const uint32_t rop = in.le32();
        const int16_t height = S16(in), width = S16(in);
        const QPointF at = ReversedPoint(in);
        canvas.patBlt(QRectF(at.x(), at.y(), width, height), rop);
        break;
    }
    case kSaveDc: canvas.saveDc(); break;
    case kRestoreDc: canvas.restoreDc(S16(in)); break;
    case kSetPixel: {
        const QRgb color = MetafileColor(in.le32());
        canvas.setPixel(ReversedPoint(in), color);
        break;
    }
    case kTextOut: {
        const uint16_t count = in.le16();
        const uint8_t* text = in.take(count);
        // Text is padded to an even length, and the position follows it, so the pad byte has to be
        // consumed: 5 characters take 6 bytes.
        in.skip(count & 1);
        canvas.textOut(ReversedPoint(in), CMetafileCanvas::Windows1252Text(text, count), 0, std::nullopt, {});
        break;
    }
    case kExtTextOut: {
        const QPointF at = ReversedPoint(in);
        const uint16_t count = in.le16(), options = in.le16();
        std::optional<QRectF> box;
        // Bit 2 or bit 4 in the options means that a rectangle stands before the text. Missing it
        // would start the text 8 bytes too early. Unlike the boxes of other records, it is stored
        // left, top, right, bottom.
        if (options & 6) {
            const int16_t left = S16(in), top = S16(in), right = S16(in), bottom = S16(in);
            box = QRectF(QPointF(left, top), QPointF(right, bottom));
        }
        const uint8_t* text = in.take(count);
        // The record may end right after an odd text, without a pad byte, as the spacing that
        // follows is optional.
        if (count & 1 && !in.atEnd()) in.skip(1);
        std::vector<double> dx;
        // Spacing is used only if there is a value for each character; otherwise `dx` stays empty
        // and the remaining bytes are ignored.
        if (in.remaining() >= size_t(count) * 2)
            for (int k = 0; k < count; ++k) dx.push_back(S16(in));
        canvas.textOut(at, CMetafileCanvas::Windows1252Text(text, count), options, box, dx);
        break;
    }
    case kPolygon:
    case kPolyline: {
        const auto points = Points(in, in.le16());
        if (function == kPolygon)
            canvas.polygon(points);
        else
            canvas.polyline(points);
        break;
    }
    case kPolyPolygon: {
        const uint16_t polygons = in.le16();
        std::vector<uint16_t> counts(polygons);
        // The counts all come before the first point, so they are read in full first. Counts of 3
        // and 4 are followed by 12 and then 16 bytes of points.
        for (uint16_t& c : counts) c = in.le16();
        std::vector<std::vector<QPointF>> all;
        for (uint16_t c : counts) all.push_back(Points(in, c));
        canvas.polyPolygon(all);
        break;
    }
    case kSelectObject:
        // An index for which the table returns no object leaves the current selection as it is.
        if (const MetafileObject* object = objects.get(in.le16())) canvas.selectObject(*object);
        break;
    case kDeleteObject: objects.remove(in.le16()); break;
    case kCreatePenIndirect: {
        MetafilePen pen;
        pen.style = in.le16();
        pen.width = S16(in);
        // The pen width is stored as a point, and its y half is not used.
        in.skip(2);
        pen.color = MetafileColor(in.le32());
        objects.add(pen);
        break;
    }
    case kCreateBrushIndirect: {
        MetafileBrush brush;
        brush.style = in.le16();
        brush.color = MetafileColor(in.le32());
        brush.hatch = in.le16();
        objects.add(brush);
        break;
    }
    case kCreateFontIndirect: objects.add(ReadFont(in)); break;
    case kDibCreatePatternBrush: {
        MetafileBrush brush;
        brush.style = 3;
        in.skip(2); // style: a DIB pattern either way
        const uint16_t usage = in.le16();
        const size_t size = in.remaining();
        const uint8_t* dib = in.take(size);
        try {
            brush.pattern = DecodePackedMetafileDib(dib, size, usage).image;
        } catch (const CTextException& e) {
            // Only an unsupported bitmap is replaced by grey. The brush is still added, so that it
            // takes its place in the table and later indices keep their meaning.
            if (e.getCode() != CTextException::kUnsupported) throw;
            brush.style = 0; // a pattern that cannot be read paints with the brush colour
            brush.color = qRgb(128, 128, 128);
        }
        objects.add(brush);
        break;
    }
    case kCreatePalette:
    case kCreatePatternBrush:
    // Nothing is drawn with these objects, but each must occupy an entry: leaving one out would
    // make later select and delete records hit the wrong object.
    case kCreateRegion: objects.add(MetafileUnusedObject{}); break;
    default: break; // records that change nothing drawn here (palettes, escapes, ...) are skipped
    }
}

void CWmfPlayer::playBitmap(uint16_t function, uint32_t recordWords, CByteReader& in, CMetafileCanvas& canvas) const
{
    // This record stores no raster operation, so it gets 0x00CC0020, the plain source copy. The
    // other three begin with theirs.
    const uint32_t rop = function == kSetDibToDev ? 0x00CC0020 : in.le32();
    // A blit without a bitmap has one reserved word where the bitmap would begin, and its size
    // is told by the high byte of the function number.
    const bool noBitmap = (function == kDibBitBlt || function == kDibStretchBlt) && recordWords == uint32_t(function >> 8) + 3;
    uint16_t usage = 0;
    int16_t srcW = 0, srcH = 0, srcX = 0, srcY = 0, destW = 0, destH = 0;
    bool fromBottom = false;
    switch (function) {
    case kSetDibToDev: {
        usage = in.le16();
        in.skip(4); // scan count and first scan: the bitmap holds the whole picture
        // The record has a single size, used for both source and destination, so the bitmap is
        // drawn without scaling.
        srcY = S16(in), srcX = S16(in), srcH = S16(in), srcW = S16(in);
        destW = srcW, destH = srcH;
        fromBottom = true;
        break;
    }
    case kStretchDib:
        usage = in.le16();
        [[fallthrough]];
    case kDibStretchBlt:
        srcH = S16(in), srcW = S16(in), srcY = S16(in), srcX = S16(in);
        // Without a bitmap this record has 0x0B + 3 = 14 words: 3 of header, 2 of raster
        // operation, 4 of source, this reserved one and 4 of destination. Leaving it unread would
        // shift the destination by one word.
        if (noBitmap) in.skip(2);
        destH = S16(in), destW = S16(in);
        fromBottom = function == kStretchDib;
        break;
    default: // kDibBitBlt
        srcY = S16(in), srcX = S16(in);
        // Here the size without a bitmap is 0x09 + 3 = 12 words, as there is no source size in the
        // record.
        if (noBitmap) in.skip(2);
        destH = S16(in), destW = S16(in);
        srcW = destW, srcH = destH;
        break;
    }
    const QPointF at = ReversedPoint(in);
    const QRectF dest(at.x(), at.y(), destW, destH);
    if (noBitmap) {
        // With no source to copy, the raster operation is applied to the destination with the
        // canvas's current brush.
        canvas.patBlt(dest, rop);
        return;
    }
    // Everything after the destination is the packed bitmap, so the position has to be read before
    // this.
    const size_t size = in.remaining();
    const uint8_t* data = in.take(size);
    MetafileDib dib;
    try {
        dib = DecodePackedMetafileDib(data, size, usage);
    } catch (const CTextException& e) {
        // Only this blit is dropped and the rest of the picture still plays. An end-of-file error
        // goes on to play(), which reports the record as too short.
        if (e.getCode() == CTextException::kUnsupported) return; // a bitmap kind the kit does not read
        throw;
    }
    // For these two functions the source y of a bottom-up bitmap counts from its lower edge, while
    // the decoded image counts from the top. With 100 rows, srcY 10 and srcH 30, the source starts
    // at row 60. The blit records already count from the top.
    const double top = fromBottom && dib.bottomUp ? double(dib.image.height()) - srcY - srcH : srcY;
    canvas.drawBitmap(dest, dib.image, QRectF(srcX, top, srcW, srcH), rop);
}
