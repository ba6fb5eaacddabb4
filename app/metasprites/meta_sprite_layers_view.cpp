/*
 * Paints a white pane with two fixed lines of text that move with the scroll bars, whose ranges
 * follow each resize.
 */
#include "app/metasprites/meta_sprite_layers_view.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>

CMetaSpriteLayersView::CMetaSpriteLayersView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // Qt no longer erases the background, so paintEvent has to fill the whole viewport itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::ArrowCursor);
}

void CMetaSpriteLayersView::UpdateExtent()
{
    // A viewport 80 pixels wide leaves a range of 0 to 20; one of 100 or more leaves nothing to
    // scroll.
    horizontalScrollBar()->setRange(0, std::max(0, kScrollSize.width() - viewport()->width()));
    verticalScrollBar()->setRange(0, std::max(0, kScrollSize.height() - viewport()->height()));
}

void CMetaSpriteLayersView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateExtent();
}

void CMetaSpriteLayersView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Qt::white);
    painter.setPen(Qt::black);
    const QPoint origin(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    const int flags = Qt::AlignLeft | Qt::AlignTop;
    painter.drawText(QRect(QPoint(10, 10) + origin, QPoint(199, 29) + origin), flags, QString::fromLatin1(kTitle));
    painter.drawText(QRect(QPoint(10, 30) + origin, QPoint(199, 49) + origin), flags, QString::fromLatin1(kComingSoon));
}
