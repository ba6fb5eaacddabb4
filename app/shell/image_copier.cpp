/*
 * Puts part of an image into the painter's target row by row where PlainTarget finds that a plain
 * copy gives the painter's own result, and otherwise hands the call to drawImage. Draw cuts the
 * source to the image, maps it to device pixels, limits it to the target and the system clip, and
 * has threads copy each remaining rectangle in bands of rows that do not overlap.
 */
#include "app/shell/image_copier.h"

#include "foundation/task_threads.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <cstring>

namespace {

// The image the painter's pixels go to, when it takes plain copies of image's pixels.
QImage* PlainTarget(QPainter& painter, const QImage& image)
{
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return nullptr;
    auto* target = static_cast<QImage*>(device);
    // Only formats without alpha qualify: drawn with SourceOver at full opacity they replace what
    // lies below, so blending and copying give the same pixels.
    const bool opaque = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_RGB16 ||
                        image.format() == QImage::Format_RGBX8888;
    if (target->format() != image.format() || !opaque || painter.deviceTransform().type() > QTransform::TxTranslate ||
        painter.opacity() != 1.0 || painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        painter.hasClipping() || image.devicePixelRatio() != target->devicePixelRatio())
        return nullptr;
    return target;
}

} // namespace

void CImageCopier::Draw(QPainter& painter, const QPoint& at, const QImage& image, const QRect& source)
{
    const QRect from = source & image.rect();
    QImage* target = from.isEmpty() ? nullptr : PlainTarget(painter, image);
    if (!target) {
        painter.drawImage(at, image, source);
        return;
    }
    // Where the rows land in the target, within what the painter may change there.
    const QPoint offset = painter.deviceTransform().map(at + from.topLeft() - source.topLeft()) - from.topLeft();
    // Image pixel p lands at p + offset, so the copy below subtracts offset again to find the
    // source row and column.
    QRegion allowed = QRegion(from.translated(offset)) & target->rect();
    // An empty system clip means that none is set; intersecting with it would leave nothing to
    // copy.
    if (const QRegion system = painter.paintEngine()->systemClip(); !system.isEmpty()) allowed &= system;
    const size_t bytesPerPixel = size_t(image.depth() / 8);
    // Taken once here: the threads must not detach the images.
    uchar* to = target->bits();
    const uchar* rows = image.constBits();
    const size_t toPitch = size_t(target->bytesPerLine()), fromPitch = size_t(image.bytesPerLine());
    CTaskThreads& threads = CTaskThreads::Shared();
    for (const QRect& rect : allowed) {
        const size_t rowBytes = size_t(rect.width()) * bytesPerPixel;
        const int64_t height = rect.height();
        const unsigned parts = threads.PartsFor(uint64_t(rowBytes) * uint64_t(height));
        threads.RunParts(parts, [&](unsigned band) {
            // Each band ends where the next begins, whatever the remainder: 10 rows in 3 parts
            // give rows 0-2, 3-5 and 6-9.
            for (int64_t y = rect.top() + height * band / parts; y < rect.top() + height * (band + 1) / parts; ++y)
                std::memcpy(to + size_t(y) * toPitch + size_t(rect.left()) * bytesPerPixel,
                            rows + size_t(y - offset.y()) * fromPitch + size_t(rect.left() - offset.x()) * bytesPerPixel,
                            rowBytes);
        });
    }
}
