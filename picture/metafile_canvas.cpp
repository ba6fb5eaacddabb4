/*
 * Plays drawing calls in the style of a Windows device context onto a QImage through one
 * long-lived QPainter. Points arrive in logical coordinates and are mapped to image pixels before
 * painting, so the painter's own transform stays at identity except briefly for text and rotated
 * bitmaps. Figures end in fillAndStroke, or are collected in m_path while a path is open, until
 * finishPath paints it or selectClipPath turns it into a clip. Mapping, pen, brush, clip and
 * current position live in m_state, which saveDc and restoreDc copy as a whole. The painter sees
 * the clip only when applyClip runs, so drawing code calls that first.
 */
#include "picture/metafile_canvas.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr size_t kMaxSavedStates = 4096; // deeper saves are refused, as a device context would run out
constexpr double kMinimumWidePen = 1.5;  // narrower pens draw as the one-pixel line they round to

// Products of transforms can overflow to infinity or NaN, so all nine elements are looked at
// before a world transform is accepted.
bool IsFinite(const QTransform& t)
{
    const double values[] = {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()};
    return std::all_of(std::begin(values), std::end(values), [](double v) { return std::isfinite(v); });
}

// QRectF::contains refuses empty rectangles, and a straight line's bounds are empty.
bool Inside(const QRectF& inner, const QRectF& outer)
{
    return inner.left() >= outer.left() && inner.right() <= outer.right() && inner.top() >= outer.top() &&
           inner.bottom() <= outer.bottom();
}

// True when a box maps to an upright box, which lets callers use mapRect and read mirroring from
// the signs of m11 and m22. A quarter turn counts as not aligned, since m12 and m21 are then
// nonzero.
bool IsAxisAligned(const QTransform& t) { return t.m12() == 0 && t.m21() == 0; }

QPainterPath PathOf(const std::vector<QPointF>& points, bool closed)
{
    QPainterPath path;
    if (points.empty()) return path;
    path.moveTo(points[0]);
    for (size_t k = 1; k < points.size(); ++k) path.lineTo(points[k]);
    if (closed) path.closeSubpath();
    return path;
}

// Cubic pieces after the start point: three points each; a trailing partial piece is dropped.
void AddBeziers(QPainterPath& path, const std::vector<QPointF>& points, size_t first)
{
    // With first = 1 and 7 points, k takes 1 and 4, giving two pieces; with 6 points k = 4 fails
    // the test and the last two points are left out.
    for (size_t k = first; k + 2 < points.size(); k += 3) path.cubicTo(points[k], points[k + 1], points[k + 2]);
}

// The angle of `point` seen from the centre of `box`, in degrees counter-clockwise on screen.
double AngleOf(const QRectF& box, QPointF point)
{
    const QPointF c = box.center();
    if (point == c) return 0;
    // The offsets are weighted by the opposite sides of the box, which gives the angle on the
    // circle that the ellipse is stretched from, as arcTo expects. In a box 200 wide and 100 high,
    // the corner at (100, -50) from the centre gives atan2(10000, 10000), or 45 degrees. The y
    // offset is negated because y grows downwards in the image.
    return std::atan2(-(point.y() - c.y()) * box.width(), (point.x() - c.x()) * box.height()) * 180 / std::numbers::pi;
}

// Stretches `frame` over the whole image.
QTransform FrameOnto(const QRectF& frame, const QImage& image)
{
    // A frame from x = 100 to 300 on an image 400 pixels wide gives sx = 2 and a shift of -200, so
    // 100 lands on 0 and 300 on 400. Both sides of the frame are divisors and must not be zero.
    const double sx = image.width() / frame.width(), sy = image.height() / frame.height();
    return QTransform(sx, 0, 0, sy, -frame.left() * sx, -frame.top() * sy);
}

// Sets `known` to false for a code that is not in the table; the mode returned with it has no
// meaning then, and drawBitmap hands such codes to patBlt.
QPainter::CompositionMode BitmapMode(uint32_t rop, bool& known)
{
    known = true;
    switch (rop) {
    case 0x00CC0020: return QPainter::CompositionMode_Source;                         // SRCCOPY
    case 0x00EE0086: return QPainter::RasterOp_SourceOrDestination;                   // SRCPAINT
    case 0x008800C6: return QPainter::RasterOp_SourceAndDestination;                  // SRCAND
    case 0x00660046: return QPainter::RasterOp_SourceXorDestination;                  // SRCINVERT
    case 0x00440328: return QPainter::RasterOp_SourceAndNotDestination;               // SRCERASE
    case 0x00330008: return QPainter::RasterOp_NotSource;                             // NOTSRCCOPY
    case 0x001100A6: return QPainter::RasterOp_NotSourceAndNotDestination;            // NOTSRCERASE
    case 0x00BB0226: return QPainter::RasterOp_NotSourceOrDestination;                // MERGEPAINT
    case CMetafileCanvas::kBlendOver: return QPainter::CompositionMode_SourceOver;
    default: known = false; return QPainter::CompositionMode_Source;
    }
}

} // namespace

// The painter works directly on `image`, which must outlive the canvas. A device resolution that
// is zero, negative, NaN or infinite is replaced by 96 units per inch. Fonts need a running
// QGuiApplication, so without one textOut still fills its opaque box but draws no characters.
CMetafileCanvas::CMetafileCanvas(QImage& image, const QRectF& deviceFrame, double deviceUnitsPerMm)
    : m_image(image), m_painter(&image), m_deviceToImage(FrameOnto(deviceFrame, image)),
      m_deviceUnitsPerMm(deviceUnitsPerMm > 0 && std::isfinite(deviceUnitsPerMm) ? deviceUnitsPerMm : 96 / 25.4),
      m_canDrawText(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
{
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    // With smoothing off, a scaled bitmap takes the nearest source pixel instead of a blend of
    // neighbours.
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

CMetafileCanvas::~CMetafileCanvas() { m_painter.end(); }

// The variant holds one kind at a time, so at most one branch runs; an object of another kind
// leaves the state as it was.
void CMetafileCanvas::selectObject(const MetafileObject& object)
{
    if (const auto* pen = std::get_if<MetafilePen>(&object)) selectPen(*pen);
    if (const auto* brush = std::get_if<MetafileBrush>(&object)) selectBrush(*brush);
    if (const auto* font = std::get_if<MetafileFont>(&object)) selectFont(*font);
}

// ---- mapping

void CMetafileCanvas::setMapMode(uint32_t mode)
{
    // An unknown mode is ignored and the current one stays in force.
    if (mode >= kMapText && mode <= kMapAnisotropic) m_state.mapMode = mode;
}

void CMetafileCanvas::setWindowOrg(QPointF origin) { m_state.windowOrg = origin; }
void CMetafileCanvas::setViewportOrg(QPointF origin) { m_state.viewportOrg = origin; }

void CMetafileCanvas::setWindowExt(QSizeF extent)
{
    // pageTransform divides by this extent, so a zero side must not get in. Negative sides are
    // accepted and mirror the axis.
    if (extent.width() != 0 && extent.height() != 0) m_state.windowExt = extent;
}

void CMetafileCanvas::setViewportExt(QSizeF extent)
{
    // A zero side would flatten the axis and make the mapping impossible to invert, which
    // arcFigure needs for arcs that start at the current position.
    if (extent.width() != 0 && extent.height() != 0) m_state.viewportExt = extent;
}

void CMetafileCanvas::scaleWindowExt(double xNum, double xDenom, double yNum, double yDenom)
{
    if (xDenom == 0 || yDenom == 0) return;
    // A width of 200 scaled by 3/2 becomes 300. The result passes through setWindowExt, so a zero
    // numerator leaves the extent unchanged.
    setWindowExt(QSizeF(m_state.windowExt.width() * xNum / xDenom, m_state.windowExt.height() * yNum / yDenom));
}

void CMetafileCanvas::scaleViewportExt(double xNum, double xDenom, double yNum, double yDenom)
{
    if (xDenom == 0 || yDenom == 0) return;
    setViewportExt(QSizeF(m_state.viewportExt.width() * xNum / xDenom, m_state.viewportExt.height() * yNum / yDenom));
}

// Mode 1 resets the world transform, 2 applies the new one before the current one, 3 applies it
// after, and 4 replaces it. Qt multiplies row vectors, so in a product the left factor acts first.
void CMetafileCanvas::modifyWorldTransform(const QTransform& transform, uint32_t mode)
{
    QTransform world = m_state.world;
    switch (mode) {
    case 1: world = QTransform(); break;
    case 2: world = transform * world; break;
    case 3: world = world * transform; break;
    case 4: world = transform; break;
    default: return;
    }
    // A result that is not finite or cannot be inverted is dropped, and the earlier world
    // transform stays.
    if (IsFinite(world) && world.isInvertible()) m_state.world = world;
}

// Maps page units to device units. In the metric, English and twips modes y grows upwards, hence
// the negative sy. At 96 units per inch, 1440 twips come to 25.4 mm and so to 96 device units.
QTransform CMetafileCanvas::pageTransform() const
{
    double sx = 1, sy = 1;
    const double mm = m_deviceUnitsPerMm;
    switch (m_state.mapMode) {
    case kMapLoMetric: sx = 0.1 * mm, sy = -sx; break;
    case kMapHiMetric: sx = 0.01 * mm, sy = -sx; break;
    case kMapLoEnglish: sx = 0.254 * mm, sy = -sx; break;
    case kMapHiEnglish: sx = 0.0254 * mm, sy = -sx; break;
    case kMapTwips: sx = 25.4 / 1440 * mm, sy = -sx; break;
    case kMapIsotropic:
    case kMapAnisotropic:
        sx = m_state.viewportExt.width() / m_state.windowExt.width();
        sy = m_state.viewportExt.height() / m_state.windowExt.height();
        // Both axes take the smaller scale but keep their own direction: scales of 2 and -0.5
        // become 0.5 and -0.5.
        if (m_state.mapMode == kMapIsotropic) {
            const double s = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(s, sx), sy = std::copysign(s, sy);
        }
        break;
    default: break;
    }
    const QPointF wo = m_state.windowOrg, vo = m_state.viewportOrg;
    // The shift makes the window origin land on the viewport origin. With sx = 2, a window origin
    // of 10 and a viewport origin of 50 the shift is 30, and 10 * 2 + 30 = 50.
    return QTransform(sx, 0, 0, sy, vo.x() - wo.x() * sx, vo.y() - wo.y() * sy);
}

// The left factor acts first: world, then page, then device to image. The product is worked out
// anew on each call, so a mapping change affects later figures but not a clip or path already
// stored in image pixels.
QTransform CMetafileCanvas::logicalToImage() const { return m_state.world * pageTransform() * m_deviceToImage; }

// ---- saved states

void CMetafileCanvas::saveDc()
{
    // The copy includes the clip and the current position. An open path is held outside m_state,
    // so saving and restoring leave it alone.
    if (m_saved.size() < kMaxSavedStates) m_saved.push_back(m_state);
}

// A negative number counts back from the newest save, a positive one names a save counted from 1.
// With five saves, -2 and 4 both give keep = 3 and restore the fourth. Zero and numbers out of
// range do nothing.
void CMetafileCanvas::restoreDc(int32_t which)
{
    size_t keep;
    // Negating in 64 bits matters for the lowest int32_t value, whose negation does not fit in 32
    // bits.
    if (which < 0 && size_t(-int64_t(which)) <= m_saved.size())
        keep = m_saved.size() - size_t(-int64_t(which));
    else if (which > 0 && size_t(which) <= m_saved.size())
        keep = size_t(which) - 1;
    else
        return;
    // The state is copied out before the resize, which destroys that entry together with the newer
    // ones.
    m_state = m_saved[keep];
    m_saved.resize(keep);
}

// ---- clipping

QPainterPath CMetafileCanvas::canvasPath() const
{
    QPainterPath path;
    path.addRect(QRectF(m_image.rect()));
    return path;
}

// Combines `path`, given in image pixels, with the current clip: 1 intersects, 2 unites, 3 keeps
// what lies in exactly one of the two, 4 subtracts and 5 replaces. With no clip set, the whole
// canvas stands in as the current region. An unknown mode changes nothing.
void CMetafileCanvas::setClip(const QPainterPath& path, uint32_t mode)
{
    const QPainterPath current = m_state.clip ? *m_state.clip : canvasPath();
    QPainterPath next;
    switch (mode) {
    case 1: next = current.intersected(path); break;
    case 2: next = current.united(path); break;
    case 3: next = current.subtracted(path).united(path.subtracted(current)); break;
    case 4: next = current.subtracted(path); break;
    case 5: next = path; break;
    default: return;
    }
    // A clip that holds an empty path is a region without area, which differs from an unset clip,
    // meaning no clipping.
    m_state.clip = next;
}

void CMetafileCanvas::intersectClipRect(const QRectF& box)
{
    QPainterPath path;
    path.addRect(box.normalized());
    // Mapping the box as a path keeps a rotated or sheared box in its true shape instead of
    // widening it to its bounds.
    setClip(logicalToImage().map(path), 1);
}

void CMetafileCanvas::excludeClipRect(const QRectF& box)
{
    QPainterPath path;
    path.addRect(box.normalized());
    setClip(logicalToImage().map(path), 4);
}

void CMetafileCanvas::offsetClip(QPointF by)
{
    if (!m_state.clip) return;
    const QTransform t = logicalToImage();
    // Subtracting the mapped origin removes the translation and leaves a pure distance. With a
    // scale of 2 and a shift of 30, an offset of 5 gives 40 - 30 = 10 pixels.
    const QPointF d = t.map(by) - t.map(QPointF(0, 0));
    m_state.clip = m_state.clip->translated(d);
}

void CMetafileCanvas::selectClipRegion(const std::vector<QRectF>& deviceRects, uint32_t mode)
{
    // Replacing the clip with no rectangles removes clipping altogether. In the other modes an
    // empty list is combined as an empty region.
    if (mode == 5 && deviceRects.empty()) {
        m_state.clip.reset();
        return;
    }
    QPainterPath path;
    // Under winding fill, overlapping rectangles stay solid; with the odd-even rule their overlap
    // would become a hole.
    path.setFillRule(Qt::WindingFill);
    // Region rectangles are already in device units, so the world and page transforms are skipped.
    for (const QRectF& r : deviceRects) path.addRect(m_deviceToImage.mapRect(r.normalized()));
    setClip(path.simplified(), mode);
}

void CMetafileCanvas::selectClipPath(uint32_t mode)
{
    // The collected path is used up here, whatever the mode. Its points are already in image
    // pixels. Simplifying it under the current fill rule settles which areas count as inside
    // before it is combined with the clip.
    QPainterPath path = m_path;
    path.setFillRule(m_state.winding ? Qt::WindingFill : Qt::OddEvenFill);
    m_path = QPainterPath();
    m_inPath = false;
    setClip(path.simplified(), mode);
}

// Hands the clip in m_state to the painter. Clip changes and restoreDc do not touch the painter
// themselves, so painting without this call would use an outdated clip.
void CMetafileCanvas::applyClip()
{
    if (m_state.clip)
        m_painter.setClipPath(*m_state.clip);
    else
        m_painter.setClipping(false);
}

// ---- pens, brushes, raster operations

bool CMetafileCanvas::prepareRop2()
{
    // Returns false when the operation leaves the picture untouched, so the caller can skip
    // drawing. Codes without a case below paint normally. The caller has to set the mode back
    // afterwards.
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    switch (m_state.rop2) {
    case 11: return false;                                         // R2_NOP
    case 4: mode = QPainter::RasterOp_NotSource; break;            // R2_NOTCOPYPEN
    case 6: mode = QPainter::RasterOp_NotDestination; break;       // R2_NOT
    case 7: mode = QPainter::RasterOp_SourceXorDestination; break; // R2_XORPEN
    case 9: mode = QPainter::RasterOp_SourceAndDestination; break; // R2_MASKPEN
    case 15: mode = QPainter::RasterOp_SourceOrDestination; break; // R2_MERGEPEN
    default: break;
    }
    m_painter.setCompositionMode(mode);
    return true;
}

// Builds the pen in image pixels, because paths are mapped before they are stroked and the painter
// adds no scaling. The low four bits of the style select the line pattern, bits 8 to 11 the cap
// and bits 12 to 15 the join.
QPen CMetafileCanvas::imagePen(const QTransform& toImage) const
{
    const MetafilePen& pen = m_state.pen;
    const uint32_t style = pen.style & 0xF;
    if (style == 5) return Qt::NoPen; // PS_NULL
    // The length of the mapped x unit vector, so that rotation does not change the width: a pen of
    // 3 under a scale of 2 is 6 pixels wide at any angle.
    const double scale = std::hypot(toImage.m11(), toImage.m12());
    const double limit = 4.0 * std::max(m_image.width(), m_image.height());
    double width = std::min(std::abs(pen.width) * scale, limit);
    // Written as a negation so that a NaN width also ends up as 0, which Qt draws as a one-pixel
    // line.
    if (!(width >= kMinimumWidePen)) width = 0;

    QPen result(QColor::fromRgb(pen.color), width);
    switch (style) {
    case 1: result.setStyle(Qt::DashLine); break;
    case 2: case 8: result.setStyle(Qt::DotLine); break;
    case 3: result.setStyle(Qt::DashDotLine); break;
    case 4: result.setStyle(Qt::DashDotDotLine); break;
    case 7:
        // Qt needs an even number of entries, dash and gap in turn; with an empty or odd list the
        // line stays solid.
        if (!pen.dashes.empty() && pen.dashes.size() % 2 == 0) {
            QList<qreal> pattern;
            // Qt measures dashes in pen widths, so a dash of 6 units at scale 2 with a pen 3
            // pixels wide becomes 12 / 3 = 4. A one-pixel pen has width 0 here and divides by 1
            // instead.
            for (double d : pen.dashes) pattern.append(std::clamp(std::abs(d) * scale / std::max(width, 1.0), 0.1, limit));
            result.setDashPattern(pattern);
        }
        break;
    default: break;
    }
    static constexpr Qt::PenCapStyle kCaps[] = {Qt::RoundCap, Qt::SquareCap, Qt::FlatCap};
    static constexpr Qt::PenJoinStyle kJoins[] = {Qt::RoundJoin, Qt::BevelJoin, Qt::MiterJoin};
    // Values above 2 are limited to the last entry, giving a flat cap here and a mitre join below.
    result.setCapStyle(kCaps[std::min<uint32_t>((pen.style >> 8) & 0xF, 2)]);
    result.setJoinStyle(kJoins[std::min<uint32_t>((pen.style >> 12) & 0xF, 2)]);
    return result;
}

QBrush CMetafileCanvas::imageBrush() const
{
    const MetafileBrush& brush = m_state.brush;
    const QColor color = QColor::fromRgb(brush.color);
    switch (brush.style) {
    case 1: return Qt::NoBrush;
    case 2: {
        static constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                      Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // A hatch number beyond the table gives a solid fill.
        return QBrush(color, brush.hatch < 6 ? kHatches[brush.hatch] : Qt::SolidPattern);
    }
    // A missing pattern falls back to the brush colour. The pattern gets no transform of its own,
    // so it is not scaled with the logical coordinates.
    case 3: case 5: case 6: return brush.pattern.isNull() ? QBrush(color) : QBrush(brush.pattern);
    default: return QBrush(color);
    }
}

// ---- drawing

// Keeps absurd coordinates (huge extents in a hostile or broken file) away from the rasteriser:
// anything far outside the canvas is cut off before it is drawn.
QPainterPath CMetafileCanvas::Tame(const QPainterPath& path, const QRectF& limit)
{
    // The control points enclose the whole curve, so this cheap test accepts only paths that lie
    // within the limit. Cutting treats the path as a filled area, so a bare line has to be turned
    // into an outline first, as fillAndStroke does.
    if (Inside(path.controlPointRect(), limit)) return path;
    QPainterPath box;
    box.addRect(limit);
    return path.intersected(box);
}

// Figures are cut to the canvas with a wide margin, so that cutting moves no visible edge.
QRectF CMetafileCanvas::drawingLimit() const
{
    // An image of 100 by 50 pixels gets a margin of 264, so figures may run from -264 to 364
    // across.
    const double margin = 2.0 * std::max(m_image.width(), m_image.height()) + 64;
    return QRectF(m_image.rect()).adjusted(-margin, -margin, margin, margin);
}

// Paints a figure already given in image pixels, fill first so that the outline stays on top. The
// two paths differ for boxes, whose outline is drawn one pixel smaller.
void CMetafileCanvas::fillAndStroke(const QPainterPath& fill, const QPainterPath& stroke, bool doFill, bool doStroke)
{
    if (!prepareRop2()) return;
    applyClip();
    const QRectF limit = drawingLimit();
    if (doFill && m_state.brush.style != 1) {
        QPainterPath area = fill;
        // The rule is set before Tame, because cutting the path has to know which parts are
        // inside.
        area.setFillRule(m_state.winding ? Qt::WindingFill : Qt::OddEvenFill);
        area = Tame(area, limit);
        // A hatch paints just its lines, so in opaque mode the background colour goes underneath
        // first.
        if (m_state.brush.style == 2 && m_state.bkMode == kOpaque) m_painter.fillPath(area, QColor::fromRgb(m_state.bkColor));
        m_painter.fillPath(area, imageBrush());
    }
    const QPen pen = imagePen(logicalToImage());
    if (doStroke && pen.style() != Qt::NoPen) {
        if (Inside(stroke.controlPointRect(), limit)) {
            m_painter.strokePath(stroke, pen);
        } else {
            // Outline the stroke as an area, which can be cut to the limit; dashes are dropped, as
            // a line that long would break into a boundless number of them.
            QPainterPathStroker stroker(pen);
            // A one-pixel pen has width 0, which would give the outline no area to fill.
            stroker.setWidth(std::max(pen.widthF(), 1.0));
            stroker.setDashPattern(Qt::SolidLine);
            m_painter.fillPath(Tame(stroker.createStroke(stroke), limit), pen.color());
        }
    }
    // setPixel and the plain cases in patBlt paint without choosing a mode, so they depend on this
    // reset.
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CMetafileCanvas::figure(const QPainterPath& logical, bool closed)
{
    const QPainterPath path = logicalToImage().map(logical);
    // While a path is open, just the geometry is kept; it is painted with the pen and brush
    // selected when finishPath runs.
    if (m_inPath) {
        m_path.addPath(path);
        return;
    }
    fillAndStroke(path, path, closed, true);
}

// `shape` is called with an image-pixel rectangle when the mapping is axis-aligned and with a
// logical one otherwise. A callback that uses other points or lengths must convert them by the
// same test, as roundRect and arcFigure do.
void CMetafileCanvas::boxFigure(const QRectF& box, const std::function<QPainterPath(const QRectF&)>& shape, bool closed)
{
    const QTransform t = logicalToImage();
    QPainterPath fill, stroke;
    if (IsAxisAligned(t)) {
        const QRectF r = t.mapRect(box.normalized());
        fill = shape(r);
        // The outline runs along the outermost pixels of the figure, whose right and bottom
        // edges lie one pixel inside the box.
        stroke = r.width() > 1 && r.height() > 1 ? shape(r.adjusted(0, 0, -1, -1)) : fill;
    } else {
        fill = stroke = t.map(shape(box.normalized()));
    }
    if (m_inPath) {
        // The path receives the full box, not the outline shortened by one pixel.
        m_path.addPath(fill);
        return;
    }
    fillAndStroke(fill, stroke, closed, true);
}

// A figure that starts at the current position (lines, arcs and curves "to" a point).
void CMetafileCanvas::openFigure(const QPainterPath& logicalFromPosition)
{
    const QTransform t = logicalToImage();
    const QPainterPath path = t.map(logicalFromPosition);
    if (m_inPath) {
        const QPointF start = t.map(m_state.position);
        // A new subpath starts only if the path does not already end at the current position.
        // Consecutive lines thus form one figure, which closeFigure can close back to its first
        // point.
        if (m_path.elementCount() == 0 || m_path.currentPosition() != start) m_path.moveTo(start);
        m_path.connectPath(path);
        return;
    }
    fillAndStroke(path, path, false, true);
}

void CMetafileCanvas::moveTo(QPointF point)
{
    // The position is stored in logical coordinates, so a later mapping change also changes where
    // it falls in the image.
    m_state.position = point;
    if (m_inPath) m_path.moveTo(logicalToImage().map(point));
}

void CMetafileCanvas::lineTo(QPointF point)
{
    QPainterPath path;
    path.moveTo(m_state.position);
    path.lineTo(point);
    // openFigure reads the current position as the start, so the position moves on only after this
    // call.
    openFigure(path);
    m_state.position = point;
}

void CMetafileCanvas::polyline(const std::vector<QPointF>& points)
{
    if (points.size() >= 2) figure(PathOf(points, false), false);
}

void CMetafileCanvas::polylineTo(const std::vector<QPointF>& points)
{
    if (points.empty()) return;
    QPainterPath path;
    path.moveTo(m_state.position);
    for (const QPointF& p : points) path.lineTo(p);
    openFigure(path);
    m_state.position = points.back();
}

void CMetafileCanvas::polyBezier(const std::vector<QPointF>& points)
{
    // The smallest curve is a start point plus one piece of three points.
    if (points.size() < 4) return;
    QPainterPath path;
    path.moveTo(points[0]);
    AddBeziers(path, points, 1);
    figure(path, false);
}

void CMetafileCanvas::polyBezierTo(const std::vector<QPointF>& points)
{
    if (points.size() < 3) return;
    QPainterPath path;
    path.moveTo(m_state.position);
    AddBeziers(path, points, 0);
    openFigure(path);
    // The end of the last complete piece: with 7 points the index is 2 * 3 - 1 = 5, and the
    // seventh is ignored, as in AddBeziers.
    m_state.position = points[(points.size() / 3) * 3 - 1];
}

void CMetafileCanvas::polygon(const std::vector<QPointF>& points)
{
    if (points.size() >= 2) figure(PathOf(points, true), true);
}

void CMetafileCanvas::polyPolygon(const std::vector<std::vector<QPointF>>& polygons)
{
    // All polygons share one path so that the fill rule works across them: under odd-even, a ring
    // inside another cuts a hole, which separate figures would paint over.
    QPainterPath path;
    for (const auto& points : polygons)
        if (points.size() >= 2) path.addPath(PathOf(points, true));
    if (!path.isEmpty()) figure(path, true);
}

void CMetafileCanvas::polyPolyline(const std::vector<std::vector<QPointF>>& lines)
{
    QPainterPath path;
    for (const auto& points : lines)
        if (points.size() >= 2) path.addPath(PathOf(points, false));
    if (!path.isEmpty()) figure(path, false);
}

void CMetafileCanvas::rectangle(const QRectF& box)
{
    boxFigure(box, [](const QRectF& r) {
        QPainterPath path;
        path.addRect(r);
        return path;
    });
}

void CMetafileCanvas::roundRect(const QRectF& box, QSizeF corner)
{
    const QTransform t = logicalToImage();
    const bool aligned = IsAxisAligned(t);
    // In the aligned case boxFigure builds the shape in image pixels, so the corner is scaled
    // here; otherwise it stays logical and is mapped along with the shape.
    const double cw = std::abs(corner.width() * (aligned ? t.m11() : 1)), ch = std::abs(corner.height() * (aligned ? t.m22() : 1));
    boxFigure(box, [cw, ch](const QRectF& r) {
        QPainterPath path;
        // The corner gives full widths, so it is halved to a radius and limited to the box: a
        // corner of 40 in a box 30 wide gives a radius of 15.
        path.addRoundedRect(r, std::min(cw, r.width()) / 2, std::min(ch, r.height()) / 2);
        return path;
    });
}

void CMetafileCanvas::ellipse(const QRectF& box)
{
    boxFigure(box, [](const QRectF& r) {
        QPainterPath path;
        path.addEllipse(r);
        return path;
    });
}

void CMetafileCanvas::arcFigure(ArcFigure kind, const QRectF& box, QPointF start, QPointF end, bool moveCurrent)
{
    const QTransform t = logicalToImage();
    const bool aligned = IsAxisAligned(t);
    // The points defining the angles must be in the same coordinates as the rectangle that `shape`
    // will receive.
    const QPointF s = aligned ? t.map(start) : start, e = aligned ? t.map(end) : end;
    // In image coordinates "counter-clockwise" is as seen on the screen; a mirrored mapping
    // (y growing upwards) turns the logical direction round.
    const bool flipped = aligned && (t.m11() < 0) != (t.m22() < 0);
    const bool clockwise = m_state.clockwise != flipped;
    auto shape = [&](const QRectF& r) {
        const double a0 = AngleOf(r, s), a1 = AngleOf(r, e);
        // The sweep is brought to the sign of the drawing direction. From 90 to 0 degrees the
        // difference is -90, kept when clockwise and turned into 270 when counter-clockwise. Equal
        // angles give a full turn.
        double sweep = a1 - a0;
        if (clockwise) {
            while (sweep >= 0) sweep -= 360;
        } else {
            while (sweep <= 0) sweep += 360;
        }
        QPainterPath path;
        if (kind == kPie)
            path.moveTo(r.center()); // arcTo joins the centre to the start of the arc
        else
            path.arcMoveTo(r, a0);
        path.arcTo(r, a0, sweep);
        // Closing runs back to the centre for a pie and straight across between the arc's ends for
        // a chord.
        if (kind != kArc) path.closeSubpath();
        return path;
    };
    if (!moveCurrent) {
        boxFigure(box, shape, kind != kArc);
        return;
    }
    // ArcTo: a line from the current position to the start of the arc, then the arc.
    QPainterPath arc = shape(aligned ? t.mapRect(box.normalized()) : box.normalized());
    // An aligned arc was built in image pixels, but openFigure expects logical points and maps
    // them itself, so the arc is taken back first.
    const QTransform back = aligned ? t.inverted() : QTransform();
    QPainterPath path;
    path.moveTo(m_state.position);
    path.lineTo(back.map(arc.pointAtPercent(0)));
    path.connectPath(back.map(arc));
    openFigure(path);
    m_state.position = back.map(arc.currentPosition());
}

void CMetafileCanvas::angleArc(QPointF centre, double radius, double startDegrees, double sweepDegrees)
{
    // Angles that are not finite and sweeps of more than 64 turns draw nothing and leave the
    // position alone.
    if (!std::isfinite(startDegrees) || !std::isfinite(sweepDegrees) || !(std::abs(sweepDegrees) <= 360 * 64)) return;
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path;
    path.moveTo(m_state.position);
    QPainterPath arc;
    // This separate path serves to find where the arc begins, so that the line from the current
    // position ends there and the arc follows without a gap.
    arc.arcMoveTo(box, startDegrees);
    path.lineTo(arc.currentPosition());
    path.arcTo(box, startDegrees, std::clamp(sweepDegrees, -360.0, 360.0));
    openFigure(path);
    m_state.position = path.currentPosition();
}

void CMetafileCanvas::setPixel(QPointF point, QRgb color)
{
    const QPointF p = logicalToImage().map(point);
    // The negated test also turns away NaN coordinates.
    if (!(p.x() >= 0 && p.y() >= 0 && p.x() < m_image.width() && p.y() < m_image.height())) return;
    applyClip();
    // One image pixel is set whatever the scale: a point mapped to (3.7, 2.2) colours pixel (3,
    // 2).
    m_painter.fillRect(QRectF(std::floor(p.x()), std::floor(p.y()), 1, 1), QColor::fromRgb(color));
}

// Handles the raster operations that need no source bitmap; drawBitmap sends its unmatched codes
// here too. Unknown codes draw nothing.
void CMetafileCanvas::patBlt(const QRectF& box, uint32_t rop)
{
    QPainterPath area;
    area.addRect(box.normalized());
    area = logicalToImage().map(area);
    if (m_inPath) return;
    applyClip();
    area = Tame(area, drawingLimit());
    switch (rop) {
    case 0x00F00021: m_painter.fillPath(area, imageBrush()); break; // PATCOPY
    case 0x005A0049:                                                // PATINVERT
        m_painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        m_painter.fillPath(area, imageBrush());
        break;
    case 0x00550009: // DSTINVERT
        m_painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        // The result depends on the destination alone, so the colour does not matter.
        m_painter.fillPath(area, Qt::black);
        break;
    case 0x00000042: m_painter.fillPath(area, Qt::black); break; // BLACKNESS
    case 0x00FF0062: m_painter.fillPath(area, Qt::white); break; // WHITENESS
    default: break;
    }
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// ---- paths

void CMetafileCanvas::beginPath()
{
    // Starting a path discards one still being collected.
    m_path = QPainterPath();
    m_inPath = true;
}

void CMetafileCanvas::closeFigure()
{
    if (m_inPath) m_path.closeSubpath();
}

void CMetafileCanvas::abortPath()
{
    m_path = QPainterPath();
    m_inPath = false;
}

void CMetafileCanvas::finishPath(bool doFill, bool doStroke)
{
    m_inPath = false;
    const QPainterPath path = m_path;
    // The path is emptied before painting, so it can be painted once at most, and the bracket ends
    // even when it held nothing.
    m_path = QPainterPath();
    if (!path.isEmpty()) fillAndStroke(path, path, doFill, doStroke);
}

// ---- text

void CMetafileCanvas::textOut(QPointF reference, const QString& text, uint32_t options, const std::optional<QRectF>& box,
                              const std::vector<double>& dx)
{
    const QTransform t = logicalToImage();
    // With this alignment bit the text starts at the current position, `reference` is ignored, and
    // the position moves past the text at the end.
    const bool updateCurrent = (m_state.textAlign & 1) != 0;
    const QPointF anchor = updateCurrent ? m_state.position : reference;
    applyClip();
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (box && (options & 2)) { // ETO_OPAQUE
        QPainterPath area;
        area.addRect(box->normalized());
        m_painter.fillPath(Tame(t.map(area), QRectF(m_image.rect()).adjusted(-8, -8, 8, 8)), QColor::fromRgb(m_state.bkColor));
    }
    if (!m_canDrawText || text.isEmpty()) return;

    const double xScale = std::hypot(t.m11(), t.m12()), yScale = std::hypot(t.m21(), t.m22());
    const double largest = 4.0 * std::max(m_image.width(), m_image.height()) + 16;
    double pixels = m_state.font.height == 0 ? 16 : std::abs(m_state.font.height) * yScale;
    pixels = std::clamp(pixels, 1.0, largest);
    QFont font(m_state.font.face.isEmpty() ? QStringLiteral("DejaVu Sans") : m_state.font.face);
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    // A positive height covers ascent plus descent, so the font is measured at that size and then
    // shrunk or enlarged in proportion. If 20 pixels are wanted and the font measures 24, the size
    // becomes 20 * 20 / 24, rounded to 17. A negative height is used directly as the font size.
    if (m_state.font.height > 0) { // cell height: ascent plus descent
        const double cell = QFontMetricsF(font).height();
        if (cell > 0) font.setPixelSize(std::max(1, int(std::lround(pixels * pixels / cell))));
    }
    if (m_state.font.weight > 0) font.setWeight(QFont::Weight(std::clamp(m_state.font.weight, 1, 1000)));
    font.setItalic(m_state.font.italic);
    font.setUnderline(m_state.font.underline);
    font.setStrikeOut(m_state.font.strikeOut);
    // Measured after the weight and style are set, because they can change the widths.
    const QFontMetricsF metrics(font);

    // The given spacing is used only if it covers every UTF-16 unit of the text; otherwise Qt's
    // own advances apply.
    const bool spaced = dx.size() >= size_t(text.size());
    std::vector<double> offsets(size_t(text.size()) + 1, 0.0);
    // A running sum in pixels: advances of 10 and 12 at scale 2 give offsets 0, 20 and 44, and the
    // last one is the total width.
    for (qsizetype k = 0; spaced && k < text.size(); ++k) offsets[size_t(k) + 1] = offsets[size_t(k)] + std::clamp(dx[size_t(k)] * xScale, -largest, largest);
    const double width = spaced ? offsets.back() : metrics.horizontalAdvance(text);

    const uint32_t horizontal = m_state.textAlign & 6, vertical = m_state.textAlign & 24;
    // Offsets from the anchor to the left end of the text: for a width of 100, centred text starts
    // at -50, right-aligned text at -100 and left-aligned text at 0.
    const double x0 = horizontal == 6 ? -width / 2 : horizontal == 2 ? -width : 0;
    // The baseline relative to the anchor: on it, above it by the descent for bottom alignment, or
    // below it by the ascent for top alignment.
    const double y0 = vertical == 24 ? 0 : vertical == 8 ? -metrics.descent() : metrics.ascent();

    m_painter.save();
    if (box && (options & 4)) { // ETO_CLIPPED
        QPainterPath area;
        area.addRect(box->normalized());
        // The area is in image pixels, so it has to be set before the painter's transform changes
        // below.
        m_painter.setClipPath(t.map(area), m_state.clip ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    const QPointF at = t.map(anchor);
    // The anchor becomes the origin, so x0 and y0 turn with the text. Escapement is in tenths of a
    // degree counter-clockwise while Qt rotates clockwise, so 900 becomes -90 and the text reads
    // upwards.
    m_painter.setTransform(QTransform().translate(at.x(), at.y()).rotate(-m_state.font.escapement / 10.0));
    if (m_state.bkMode == kOpaque)
        m_painter.fillRect(QRectF(x0, y0 - metrics.ascent(), width, metrics.height()), QColor::fromRgb(m_state.bkColor));
    m_painter.setFont(font);
    m_painter.setPen(QColor::fromRgb(m_state.textColor));
    if (spaced) {
        for (qsizetype k = 0; k < text.size(); ++k) m_painter.drawText(QPointF(x0 + offsets[size_t(k)], y0), QString(text[k]));
    } else {
        m_painter.drawText(QPointF(x0, y0), text);
    }
    m_painter.restore();

    // The width goes back to logical units, so 44 pixels at scale 2 move the position by 22, with
    // the sign that makes it advance to the right on a mirrored axis.
    if (updateCurrent && xScale > 0) m_state.position = anchor + QPointF(std::copysign(width / xScale, t.m11()), 0);
}

// ---- bitmaps

void CMetafileCanvas::drawBitmap(const QRectF& dest, const QImage& source, const QRectF& sourceRect, uint32_t rop)
{
    bool usesSource = false;
    const QPainter::CompositionMode mode = BitmapMode(rop, usesSource);
    if (!usesSource) {
        patBlt(dest, rop);
        return;
    }
    if (m_inPath || source.isNull() || dest.width() == 0 || dest.height() == 0) return;
    const QTransform t = logicalToImage();
    QRectF from = sourceRect.normalized().intersected(QRectF(source.rect()));
    if (from.isEmpty()) return;
    applyClip();
    m_painter.setCompositionMode(mode);
    if (IsAxisAligned(t)) {
        // Mirror where the device rectangle and the source rectangle run in opposite directions.
        const bool flipX = (dest.width() * t.m11() < 0) != (sourceRect.width() < 0);
        const bool flipY = (dest.height() * t.m22() < 0) != (sourceRect.height() < 0);
        QImage picture = source;
        if (flipX || flipY) {
            picture = source.mirrored(flipX, flipY);
            // Mirroring moves the wanted part to the other side: in a source 100 wide, columns 10
            // to 30 become 70 to 90.
            if (flipX) from.moveLeft(source.width() - from.right());
            if (flipY) from.moveTop(source.height() - from.bottom());
        }
        const QRectF target = t.mapRect(dest.normalized());
        // Only the visible part is drawn, so that a huge target costs nothing.
        const QRectF visible = target.intersected(QRectF(m_image.rect()));
        if (!visible.isEmpty()) {
            // Source pixels per target pixel. If 100 source columns fill a target from -100 to
            // 300, the factor is 0.25, and a view starting at 0 reads from column 25.
            const double sx = from.width() / target.width(), sy = from.height() / target.height();
            const QRectF part(from.left() + (visible.left() - target.left()) * sx, from.top() + (visible.top() - target.top()) * sy,
                              visible.width() * sx, visible.height() * sy);
            m_painter.drawImage(visible, picture, part);
        }
    } else {
        // The painter does the mapping here. The clip was set before this, under the identity
        // transform, as it is in image pixels; the reset afterwards brings back the identity that
        // other drawing relies on.
        m_painter.setTransform(t);
        m_painter.drawImage(dest.normalized(), source, from);
        m_painter.resetTransform();
    }
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

QString CMetafileCanvas::Windows1252Text(const uint8_t* bytes, size_t count)
{
    // Windows-1252 is Latin-1 but for 0x80-0x9F, where it keeps its typographic extras.
    static constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text;
    text.reserve(qsizetype(count));
    for (size_t k = 0; k < count; ++k) {
        const uint8_t c = bytes[k];
        // Each byte gives one character, zero bytes included: 0x93 takes entry 19, the opening
        // double quote U+201C, while 0xE9 keeps its value as U+00E9.
        text.append(QChar(c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : char16_t(c)));
    }
    return text;
}
