/*
 * Builds a page's menu bar from lists of items and holds the helpers that tie actions to command
 * ids. BuildMenuBar chooses the menus for an id and fills them through AddMenu and AddItems, which
 * store each command id in its action's data; CommandIdOf reads it back when the action is
 * triggered or refreshed. The shortcut in an item's text is for display only, while the working
 * keys come from AcceleratorTable, so a changed key has to be changed in both places.
 */
#include "app/shell/menu_resources.h"

#include "app/shell/command_ids.h"
#include "mapeditor/map_page_logic.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <initializer_list>

namespace MenuResources {

namespace {

// One menu item; id 0 is a separator.
struct Item
{
    // Latin-1 text, in which & marks the mnemonic letter and a tab starts the shortcut column.
    const char* text;
    int id;
};
constexpr Item kSeparator{nullptr, 0};

void AddItems(QMenu* menu, std::initializer_list<Item> items)
{
    for (const Item& item : items) {
        if (item.id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromLatin1(item.text));
        action->setData(item.id);
        // Makes the item able to show a tick; whether it does is decided by the frame's
        // UpdateActions.
        action->setCheckable(IsCheckItem(item.id));
    }
}

QMenu* AddMenu(QMenuBar* bar, const char* title, std::initializer_list<Item> items)
{
    QMenu* menu = bar->addMenu(QString::fromLatin1(title));
    AddItems(menu, items);
    return menu;
}

// File and Edit differ by page only in one item each: the page's import and create commands.
void AddFileAndEdit(QMenuBar* bar, const Item* import, const Item* create)
{
    QMenu* file = AddMenu(bar, "&File",
                          {{"Reset...", kCmdReset},
                           kSeparator,
                           {"&Open...\tCtrl+O", kCmdFileOpen},
                           {"&Save\tCtrl+S", kCmdFileSave},
                           {"Save &As...", kCmdFileSaveAs},
                           kSeparator});
    // Null on pages without an import command. The menu is filled in steps so that this item comes
    // between the save commands and Export.
    if (import) AddItems(file, {*import});
    AddItems(file, {{"Export...", kCmdExport}});
    // Animations leave the editor from the page that makes them.
    if (import && import->id == kCmdImportSpriteSheets)
        AddItems(file, {{"Export animations...", kCmdExportAnimations},
                        {"Export current animation...", kCmdExportCurrentAnimation}});
    // This one recent-file item marks the place where CMainFrame::FillRecentFiles puts the real
    // entries. Without it that method would find no run to replace, and the separator behind it is
    // what ends the run.
    AddItems(file, {kSeparator, {"Recent File", kCmdRecentFile1}, kSeparator,
                    {"E&xit", kCmdAppExit}});

    QMenu* edit = AddMenu(bar, "&Edit", {{"&Undo\tCtrl+Z", kCmdEditUndo}, {"&Redo\tCtrl+Y", kCmdEditRedo}});
    // Pages that create nothing pass null and get no trailing separator either.
    if (create) AddItems(edit, {kSeparator, *create});
}

void AddView(QMenuBar* bar)
{
    AddMenu(bar, "&View", {{"&Toolbar", kCmdViewToolbar}, {"&Status Bar", kCmdViewStatusBar}});
}

void AddMapsMenus(QMenuBar* bar)
{
    AddMenu(bar, "&Map", {{"Create new map...", kCmdCreateMap}, kSeparator, {"View map's palette", kCmdViewMapPalette}});
    AddMenu(bar, "&Layer",
            {{"Create new layer...", kCmdCreateLayer},
             {"Change layer size...", kCmdChangeLayerSize},
             kSeparator,
             {"Paint mode\tF5", kCmdPaintMode},
             {"Cut mode\tF6", kCmdCutMode},
             {"Clear mode\tF7", kCmdClearMode}});
    AddMenu(bar, "&Tiles and Brushes",
            {{"8x8", kCmdTileSize8},
             {"16x16", kCmdTileSize16},
             {"32x32", kCmdTileSize32},
             {"64x64", kCmdTileSize64},
             kSeparator,
             {"Horizontal\tX", kCmdMirrorHorizontally},
             {"Vertical\tY", kCmdMirrorVertically},
             kSeparator,
             {"Top Left\tAlt+X", kCmdGripTopLeft},
             {"Center\tAlt+C", kCmdGripCenter},
             {"Bottom Right\tAlt+Y", kCmdGripBottomRight}});
}

void AddHelp(QMenuBar* bar)
{
    AddMenu(bar, "&Help", {{"&Help Topics", kCmdHelpTopics}, kSeparator, {"&About Quillmere...", kCmdAppAbout}});
}

} // namespace

QMenuBar* BuildMenuBar(int menuId, QWidget* parent)
{
    static constexpr Item kImportTiles{"Import new tiles...", kCmdImportTiles};
    static constexpr Item kImportSprites{"Import sprites sheets...", kCmdImportSpriteSheets};
    static constexpr Item kCreateElement{"Create new element...\tCtrl+N", kCmdCreateNewElement};
    // Has the same id as kCreateElement, so only the wording differs between the pages.
    static constexpr Item kCreateAnimation{"Create new sprite animation...\tCtrl+N", kCmdCreateNewElement};

    // Checked before the bar is made, so an unknown id leaves no unused child widget on the
    // parent.
    if (menuId != kMenuPlainPages && menuId != kMenuMetaSprites && menuId != kMenuMaps) return nullptr;
    auto* bar = new QMenuBar(parent);
    bar->setObjectName(QStringLiteral("menu%1").arg(menuId));
    // CMainFrame::CurrentMenuId reads this property back.
    bar->setProperty("menuId", menuId);
    switch (menuId) {
    case kMenuMaps:
        AddFileAndEdit(bar, &kImportTiles, &kCreateElement);
        AddView(bar);
        AddMapsMenus(bar);
        break;
    case kMenuMetaSprites:
        AddFileAndEdit(bar, &kImportSprites, &kCreateAnimation);
        AddView(bar);
        break;
    // After the check above this can only be kMenuPlainPages.
    default:
        AddFileAndEdit(bar, nullptr, nullptr);
        AddView(bar);
        break;
    }
    AddHelp(bar);
    return bar;
}

// A command added here also needs its checked state set where the frame's UpdateCommand gets it,
// since that method starts from unchecked and the item would otherwise never keep a tick.
bool IsCheckItem(int commandId)
{
    switch (commandId) {
    case kCmdViewToolbar:
    case kCmdViewStatusBar:
    case kCmdTileSize8:
    case kCmdTileSize16:
    case kCmdTileSize32:
    case kCmdTileSize64:
    case kCmdGripTopLeft:
    case kCmdGripCenter:
    case kCmdGripBottomRight:
    case kCmdPaintMode:
    case kCmdCutMode:
    case kCmdClearMode:
        return true;
    default:
        return false;
    }
}

int CommandIdOf(const QAction* action)
{
    // 0 stands for no command: ExecuteCommand refuses it and UpdateActions passes over it.
    if (!action || action->isSeparator() || action->menu()) return 0;
    bool ok = false;
    int id = action->data().toInt(&ok);
    // Data that is missing or not a number counts as no command too.
    return ok ? id : 0;
}

const QList<Accelerator>& AcceleratorTable()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A row with two key sequences, such as Undo with Ctrl+Z and Alt+Backspace, becomes one
    // action that answers to both.
    static const QList<Accelerator> table = {
        {kCmdCreateNewElement, {QKeySequence(Qt::CTRL | Qt::Key_N)}},
        {kCmdFileOpen, {QKeySequence(Qt::CTRL | Qt::Key_O)}},
        {kCmdFileSave, {QKeySequence(Qt::CTRL | Qt::Key_S)}},
        {kCmdEditUndo, {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)}},
        {kCmdEditRedo, {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}},
        {kCmdMirrorHorizontally, {QKeySequence(Qt::Key_X)}},
        {kCmdMirrorVertically, {QKeySequence(Qt::Key_Y)}},
        {kCmdGripTopLeft, {QKeySequence(Qt::ALT | Qt::Key_X)}},
        {kCmdGripCenter, {QKeySequence(Qt::ALT | Qt::Key_C)}},
        {kCmdGripBottomRight, {QKeySequence(Qt::ALT | Qt::Key_Y)}},
        {kCmdHelp, {QKeySequence(Qt::Key_F1)}},
        {kCmdContextHelp, {QKeySequence(Qt::SHIFT | Qt::Key_F1)}},
    };
    return table;
}

} // namespace MenuResources
