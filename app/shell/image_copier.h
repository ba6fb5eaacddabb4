#pragma once
#include <QPoint>
#include <QRect>

class QImage;
class QPainter;

// Puts a large image on a widget as QPainter::drawImage would, but copies the rows itself, in bands
// on the process's threads, where the painter writes plain pixels of the image's format into an
// image (a raster backing store) with no more than a translation: a 4K canvas is otherwise copied
// by one core. Anything else (another format, a scale, opacity, composition) is left to the painter.
class CImageCopier
{
public:
    // source of image onto the painter with its top-left corner at at (logical coordinates).
    static void Draw(QPainter& painter, const QPoint& at, const QImage& image, const QRect& source);
};
