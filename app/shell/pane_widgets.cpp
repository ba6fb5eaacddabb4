/*
 * Collects a widget's descendants by preorder recursion into one shared list.
 */
#include "app/shell/pane_widgets.h"

#include <QWidget>

namespace {

void AppendPanes(const QObject& parent, QList<QWidget*>& panes)
{
    for (QObject* child : parent.children()) {
        // Children may be plain QObjects such as layouts; this test makes the static_cast valid.
        if (!child->isWidgetType()) continue;
        auto* widget = static_cast<QWidget*>(child);
        if (widget->isWindow()) continue;
        panes.append(widget);
        AppendPanes(*widget, panes);
    }
}

} // namespace

QList<QWidget*> PaneWidgets(const QWidget& root)
{
    QList<QWidget*> panes;
    AppendPanes(root, panes);
    return panes;
}
