#pragma once
#include "picture/metafile_object_table.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The drawing state of a metafile player and the drawing itself, on a QPainter over a QImage.
//
// Coordinates pass through three stages, as on a Windows device context: logical units go through
// the world transform (enhanced metafiles only) and the mapping mode (window and viewport origins
// and extents) to device units, and the device units go through a fixed transform onto the image
// (the picture's frame scaled onto the canvas). Drawing is not anti-aliased, as GDI's is not, so
// that flat colours stay flat: a box figure covers its left and top edges but not its right and
// bottom ones, a fill covers the pixels whose centres lie inside.
//
// Text needs a QGuiApplication (fonts are found through it); without one text records are skipped.
class CMetafileCanvas
{
public:
    enum MapMode { kMapText = 1, kMapLoMetric, kMapHiMetric, kMapLoEnglish, kMapHiEnglish, kMapTwips, kMapIsotropic, kMapAnisotropic };
    enum BkMode { kTransparent = 1, kOpaque = 2 };
    enum ArcFigure { kArc, kChord, kPie };
    // For drawBitmap: the source blended over the canvas by its alpha (not a GDI raster operation).
    static constexpr uint32_t kBlendOver = 0xFFFFFFFF;

    // `deviceFrame` (device units) is stretched over the whole image; `deviceUnitsPerMm` gives the
    // size of a device unit for the metric and English mapping modes.
    CMetafileCanvas(QImage& image, const QRectF& deviceFrame, double deviceUnitsPerMm);
    ~CMetafileCanvas();
    CMetafileCanvas(const CMetafileCanvas&) = delete;
    CMetafileCanvas& operator=(const CMetafileCanvas&) = delete;

    // Drawing objects and attributes.
    void selectPen(const MetafilePen& pen) { m_state.pen = pen; }
    void selectBrush(const MetafileBrush& brush) { m_state.brush = brush; }
    void selectFont(const MetafileFont& font) { m_state.font = font; }
    void selectObject(const MetafileObject& object);
    void setTextColor(QRgb color) { m_state.textColor = color; }
    void setBkColor(QRgb color) { m_state.bkColor = color; }
    void setBkMode(uint32_t mode) { m_state.bkMode = mode; }
    void setTextAlign(uint32_t align) { m_state.textAlign = align; }
    void setPolyFillMode(uint32_t mode) { m_state.winding = mode == 2; }
    void setRop2(uint32_t rop) { m_state.rop2 = rop; }
    void setArcDirection(uint32_t direction) { m_state.clockwise = direction == 2; }

    // Mapping. Records that would divide by zero (empty extents, zero scale denominators) or
    // give non-finite transforms are ignored, as GDI refuses them.
    void setMapMode(uint32_t mode);
    void setWindowOrg(QPointF origin);
    void setWindowExt(QSizeF extent);
    void setViewportOrg(QPointF origin);
    void setViewportExt(QSizeF extent);
    void offsetWindowOrg(QPointF by) { setWindowOrg(m_state.windowOrg + by); }
    void offsetViewportOrg(QPointF by) { setViewportOrg(m_state.viewportOrg + by); }
    void scaleWindowExt(double xNum, double xDenom, double yNum, double yDenom);
    void scaleViewportExt(double xNum, double xDenom, double yNum, double yDenom);
    // mode: 1 identity, 2 left-multiply, 3 right-multiply, 4 set.
    void modifyWorldTransform(const QTransform& transform, uint32_t mode);
    QPointF currentPosition() const { return m_state.position; }

    // Saved states: `which` < 0 counts back from the last save, > 0 names a save (1 = the first).
    void saveDc();
    void restoreDc(int32_t which);

    // Clipping: rectangles in logical units; regions in device units. Region modes: 1 and, 2 or,
    // 3 xor, 4 difference, 5 copy (with no rectangles: no clipping).
    void intersectClipRect(const QRectF& box);
    void excludeClipRect(const QRectF& box);
    void offsetClip(QPointF by);
    void selectClipRegion(const std::vector<QRectF>& deviceRects, uint32_t mode);
    void selectClipPath(uint32_t mode);

    // Lines and figures, in logical units. Boxes are given by two corners in any order.
    void moveTo(QPointF point);
    void lineTo(QPointF point);
    void polyline(const std::vector<QPointF>& points);
    void polylineTo(const std::vector<QPointF>& points);
    void polyBezier(const std::vector<QPointF>& points);
    void polyBezierTo(const std::vector<QPointF>& points);
    void polygon(const std::vector<QPointF>& points);
    void polyPolygon(const std::vector<std::vector<QPointF>>& polygons);
    void polyPolyline(const std::vector<std::vector<QPointF>>& lines);
    void rectangle(const QRectF& box);
    void roundRect(const QRectF& box, QSizeF corner);
    void ellipse(const QRectF& box);
    void arcFigure(ArcFigure figure, const QRectF& box, QPointF start, QPointF end, bool moveCurrent = false);
    void angleArc(QPointF centre, double radius, double startDegrees, double sweepDegrees);
    void setPixel(QPointF point, QRgb color);
    // Fills the box with the brush or a fixed colour, by raster operation (PATCOPY, PATINVERT,
    // DSTINVERT, BLACKNESS, WHITENESS).
    void patBlt(const QRectF& box, uint32_t rop);

    // Paths: between beginPath and endPath figures are collected instead of drawn.
    void beginPath();
    void endPath() { m_inPath = false; }
    void closeFigure();
    void abortPath();
    void fillPath() { finishPath(true, false); }
    void strokePath() { finishPath(false, true); }
    void strokeAndFillPath() { finishPath(true, true); }

    // Text at `reference` (logical units) with the selected font, text colour and alignment.
    // options: 2 fills `box` with the background colour, 4 clips to it. `dx`: advance of each
    // character in logical units (empty for the font's own advances).
    void textOut(QPointF reference, const QString& text, uint32_t options, const std::optional<QRectF>& box,
                 const std::vector<double>& dx);

    // Draws `source` (its `sourceRect`, in pixels from the top left) into the logical `dest`
    // rectangle, stretching or mirroring it (negative sizes), with a binary raster operation.
    void drawBitmap(const QRectF& dest, const QImage& source, const QRectF& sourceRect, uint32_t rop);

    // The 8-bit text of a metafile record (Windows-1252) as a string.
    static QString Windows1252Text(const uint8_t* bytes, size_t count);

private:
    struct State
    {
        MetafilePen pen;
        MetafileBrush brush;
        MetafileFont font;
        QRgb textColor = 0xFF000000;
        QRgb bkColor = 0xFFFFFFFF;
        uint32_t bkMode = kOpaque;
        uint32_t textAlign = 0;
        uint32_t rop2 = 13; // R2_COPYPEN
        bool winding = false;
        bool clockwise = false;
        uint32_t mapMode = kMapText;
        QPointF windowOrg, viewportOrg;
        QSizeF windowExt{1, 1}, viewportExt{1, 1};
        QTransform world;
        QPointF position;
        std::optional<QPainterPath> clip; // image coordinates
    };

    QTransform logicalToImage() const;
    QTransform pageTransform() const;
    void applyClip();
    bool prepareRop2();
    QPainterPath canvasPath() const;
    QPen imagePen(const QTransform& toImage) const;
    QBrush imageBrush() const;
    void setClip(const QPainterPath& path, uint32_t mode);
    void fillAndStroke(const QPainterPath& fill, const QPainterPath& stroke, bool doFill, bool doStroke);
    void figure(const QPainterPath& logical, bool closed);
    void boxFigure(const QRectF& box, const std::function<QPainterPath(const QRectF&)>& shape, bool closed = true);
    void openFigure(const QPainterPath& logicalFromPosition);
    void finishPath(bool doFill, bool doStroke);
    QRectF drawingLimit() const;
    static QPainterPath Tame(const QPainterPath& path, const QRectF& limit);

    QImage& m_image;
    QPainter m_painter;
    QTransform m_deviceToImage;
    double m_deviceUnitsPerMm;
    State m_state;
    std::vector<State> m_saved;
    bool m_inPath = false;
    QPainterPath m_path; // image coordinates
    bool m_canDrawText;
};
