/*
 * Wraps a private copy of the application's style and sets a clip around scroll bar drawing only.
 */
#include "app/maps/clipped_bar_style.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

CClippedBarStyle* CClippedBarStyle::ForApplication()
{
    // The proxy owns its base, so it gets a new instance and not the one the application uses.
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    return base ? new CClippedBarStyle(base) : nullptr;
}

void CClippedBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                          QPainter* painter, const QWidget* widget) const
{
    // An existing clip is kept, since setClipRect would replace it.
    if (control != CC_ScrollBar || !painter || !option || painter->hasClipping()) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    painter->save();
    painter->setClipRect(option->rect);
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    painter->restore();
}
