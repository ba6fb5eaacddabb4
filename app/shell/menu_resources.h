#pragma once
#include <QKeySequence>
#include <QList>

class QAction;
class QMenuBar;
class QWidget;

// The menu bars of the main frame, built in code: 128 for the plain pages, 129 for MetaSprites,
// 130 for Maps. Every item is a QAction whose data is its command id; the shortcut a menu item
// names is shown after a tab in its text, while the keys themselves belong to the accelerators.
namespace MenuResources {

// A new menu bar for menuId (property "menuId" set), or null for an unknown id.
QMenuBar* BuildMenuBar(int menuId, QWidget* parent = nullptr);

// True for the items that show a check mark.
bool IsCheckItem(int commandId);

// The command id an action carries, or 0 for a separator or a submenu.
int CommandIdOf(const QAction* action);

// One accelerator: the command it sends and its keys.
struct Accelerator
{
    int commandId;
    QList<QKeySequence> keys;
};

// Accelerator table 128. Copy, cut and paste are not in it: the frame has no handler for them, so
// their keys are left to the views that have one (a line edit, a tree).
const QList<Accelerator>& AcceleratorTable();

} // namespace MenuResources
