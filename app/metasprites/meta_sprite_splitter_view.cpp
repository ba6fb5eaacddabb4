/*
 * Fills the bar with one colour and turns a left press into dragStarted, leaving other buttons to
 * the base class.
 */
#include "app/metasprites/meta_sprite_splitter_view.h"

#include <QMouseEvent>
#include <QPainter>

const QColor CMetaSpriteVSplitterView::kColour(64, 0, 128);

CMetaSpriteVSplitterView::CMetaSpriteVSplitterView(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::SizeVerCursor);
}

void CMetaSpriteVSplitterView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kColour);
}

void CMetaSpriteVSplitterView::mousePressEvent(QMouseEvent* event)
{
    // The base handler runs first because it ignores the press, which would undo an earlier
    // accept.
    QFrame::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    event->accept(); // the bar keeps the mouse while the page follows it
    emit dragStarted();
}
