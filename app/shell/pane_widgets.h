#pragma once
#include <QList>

class QWidget;

// Every widget below root, depth first (a child, all of its descendants, then the next sibling):
// the panes a page's notices reach. Windows (dialogs, popups) are not part of the page and are
// left out with everything below them.
QList<QWidget*> PaneWidgets(const QWidget& root);
