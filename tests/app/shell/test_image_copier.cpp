// A large image put on a painter by copying its rows shows exactly what QPainter::drawImage shows,
// whatever the painter's translation, clip and system clip; painters that do more than copy plain
// pixels are left to drawImage.
#include "app/shell/image_copier.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Large enough to be copied in bands on several threads.
QImage Pattern(int width, int height, QImage::Format format)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = qRgb(x * 7 % 256, y * 5 % 256, (x ^ y) % 256);
    }
    return image.convertToFormat(format);
}

// What drawing source of image at at shows on a target of format, with the painter set up by setUp,
// by the copier or by drawImage.
QImage Drawn(bool copier, QImage::Format format, const std::function<void(QPainter&)>& setUp, const QImage& image,
             QPoint at, QRect source)
{
    QImage target(1100, 700, format);
    target.fill(QColor(0x40, 0x10, 0x20));
    QPainter painter(&target);
    setUp(painter);
    if (copier)
        CImageCopier::Draw(painter, at, image, source);
    else
        painter.drawImage(at, image, source);
    painter.end();
    return target;
}

TEST(ImageCopierTest, ShowsWhatDrawImageShowsWithEveryPainter)
{
    struct Case
    {
        const char* what;
        QImage::Format target, image;
        std::function<void(QPainter&)> setUp;
        QPoint at;
        QRect source;
    };
    const Case cases[] = {
        {"plain", QImage::Format_RGB32, QImage::Format_RGB32, [](QPainter&) {}, {30, 20}, {5, 7, 900, 600}},
        {"translated, over the target's edges", QImage::Format_RGB32, QImage::Format_RGB32,
         [](QPainter& p) { p.translate(-40, 150); }, {30, 20}, {0, 0, 1200, 800}},
        {"source beyond the image", QImage::Format_RGB32, QImage::Format_RGB32, [](QPainter&) {}, {0, 0},
         {-10, -10, 2000, 2000}},
        {"clipped", QImage::Format_RGB32, QImage::Format_RGB32,
         [](QPainter& p) { p.setClipRegion(QRegion(100, 100, 300, 200) + QRegion(500, 50, 80, 600)); }, {0, 0},
         {0, 0, 1000, 700}},
        {"scaled", QImage::Format_RGB32, QImage::Format_RGB32, [](QPainter& p) { p.scale(1.5, 0.5); }, {3, 4},
         {0, 0, 1000, 700}},
        {"half transparent", QImage::Format_RGB32, QImage::Format_RGB32, [](QPainter& p) { p.setOpacity(0.5); },
         {0, 0}, {0, 0, 1000, 700}},
        {"another format", QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32, [](QPainter&) {}, {0, 0},
         {0, 0, 1000, 700}},
        {"16-bit", QImage::Format_RGB16, QImage::Format_RGB16, [](QPainter& p) { p.translate(7, 3); }, {0, 0},
         {1, 2, 1000, 700}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage image = Pattern(1000, 700, c.image);
        EXPECT_TRUE(Drawn(true, c.target, c.setUp, image, c.at, c.source) ==
                    Drawn(false, c.target, c.setUp, image, c.at, c.source));
    }
}

// A widget that paints the whole image in its paint event, as the canvases do.
class CImageWidget : public QWidget
{
public:
    CImageWidget(const QImage& image, bool copier) : m_image(image), m_copier(copier) { resize(image.size()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (m_copier)
            CImageCopier::Draw(painter, QPoint(0, 0), m_image, m_image.rect());
        else
            painter.drawImage(QPoint(0, 0), m_image, m_image.rect());
    }

private:
    QImage m_image;
    bool m_copier;
};

TEST(ImageCopierTest, AWidgetPaintedPartlyChangesOnlyThePartAskedFor)
{
    // Rendered into a larger image at an offset and limited to a region, as a backing store is
    // painted where it is dirty: the rows go where the painter would put them, and nowhere else.
    const QImage image = Pattern(900, 600, QImage::Format_RGB32);
    const QRegion dirty = QRegion(10, 10, 500, 300) + QRegion(600, 200, 200, 350);
    QImage results[2];
    for (bool copier : {true, false}) {
        CImageWidget widget(image, copier);
        QImage& target = results[copier ? 0 : 1];
        target = QImage(1000, 700, QImage::Format_RGB32);
        target.fill(QColor(0x40, 0x10, 0x20));
        widget.render(&target, QPoint(45, 33), dirty, QWidget::RenderFlags());
    }
    EXPECT_TRUE(results[0] == results[1]);
    EXPECT_EQ(results[0].pixel(2, 2), QColor(0x40, 0x10, 0x20).rgb()) << "outside the region";
}

} // namespace
