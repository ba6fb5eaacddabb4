/*
 * Paints one solid bar and reports a left press on it by signal; it never moves itself.
 */
#include "app/maps/map_splitter_view.h"

#include <QMouseEvent>
#include <QPainter>

const QColor CMapSplitterView::kColour(64, 0, 128);

CMapSplitterView::CMapSplitterView(int32_t number, QWidget* parent) : QFrame(parent), m_number(number)
{
    setFrameShape(QFrame::Box);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::SizeHorCursor);
}

void CMapSplitterView::paintEvent(QPaintEvent* event)
{
    {
        // The inner scope ends this painter before QFrame::paintEvent paints the border, since a
        // widget allows one active painter at a time.
        QPainter painter(this);
        painter.fillRect(rect(), kColour);
    }
    QFrame::paintEvent(event); // the border
}

void CMapSplitterView::mousePressEvent(QMouseEvent* event)
{
    QFrame::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    event->accept(); // the bar keeps the mouse while the page follows it
    emit dragStarted(m_number);
}
