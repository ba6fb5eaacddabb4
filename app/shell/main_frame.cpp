/*
 * Builds the main window and turns menu, toolbar and shortcut triggers into calls on the document,
 * the Maps page, the history or a dialog. Each trigger carries a command id; ExecuteCommand asks
 * UpdateCommand whether that id is enabled, then dispatches it. The constructor joins document,
 * history and view, but m_tabView stays null until the first show runs ActivateFrame, so code that
 * uses it has to allow for null. Page changes arrive in OnTabSelectionChanged, which swaps the
 * menu bar, and UpdateIdleState keeps title and toolbar current whenever the event loop is about
 * to wait.
 */
#include "app/shell/main_frame.h"

#include "app/shell/about_dialog.h"
#include "app/export/animation_export_command.h"
#include "app/shell/app_resources.h"
#include "app/shell/command_ids.h"
#include "app/maps/main_view_map.h"
#include "app/shell/menu_resources.h"
#include "app/shell/modal_dialog_runner.h"
#include "app/export/plugin_list_dialog.h"
#include "app/export/qt_plugin_wait.h"
#include "app/shell/quillmere_view.h"
#include "app/shell/recent_file_list.h"
#include "display/display_dx.h"
#include "foundation/file_dialog_service.h"
#include "foundation/file_watch_list.h"
#include "foundation/message_service.h"
#include "foundation/string_table.h"
#include "foundation/wait_cursor.h"
#include "history/workspace_history.h"
#include "mapeditor/map_page_logic.h"
#include "plugins/plugin_loader.h"
#include "spriteeditor/sprite_bank.h"
#include "spriteeditor/sprite_sheet_import.h"
#include "workspace/quillmere_doc.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

#include <algorithm>
#include <array>

namespace {

// The Maps commands the frame passes to the Maps page, and only while that page is current.
constexpr std::array kMapsCommands = {
    kCmdImportTiles,  kCmdCreateLayer,         kCmdCreateMap,         kCmdTileSize8,     kCmdTileSize16,
    kCmdTileSize32,   kCmdTileSize64,          kCmdMirrorHorizontally, kCmdMirrorVertically, kCmdGripTopLeft,
    kCmdGripCenter,   kCmdGripBottomRight,     kCmdViewMapPalette,    kCmdChangeLayerSize, kCmdPaintMode,
    kCmdCutMode,      kCmdClearMode,
};

// The recent-file ids form one consecutive run, so an id minus kCmdRecentFile1 is the entry's
// index in the list.
bool IsRecentFileCommand(int commandId)
{
    return commandId >= kCmdRecentFile1 && commandId < kCmdRecentFile1 + kRecentFileCount;
}

// The document takes paths as bytes in the system's file-name encoding. Callers use constData() of
// the returned temporary within one call expression; a pointer kept past that statement would
// dangle.
QByteArray LocalPath(const QString& path) { return QFile::encodeName(path); }

// The first local .qmws file among the dropped ones, or an empty string.
QString DroppedWorkspace(const QMimeData* data)
{
    if (!data || !data->hasUrls()) return QString();
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && url.toLocalFile().endsWith(QLatin1String(".qmws"), Qt::CaseInsensitive))
            return url.toLocalFile();
    }
    return QString();
}

// The id travels in the action's data, where MenuResources::CommandIdOf reads it back. The parent
// owns the action.
QAction* MakeAction(QObject* parent, const QString& text, int commandId)
{
    auto* action = new QAction(text, parent);
    action->setData(commandId);
    return action;
}

} // namespace

CMainFrame::CMainFrame(CQuillmereDoc& doc, sdm_cDisplayDx* display, CRecentFileList* recent,
                       const CQuillmereView::MapPageFactory& mapPageFactory, QWidget* parent)
    : QMainWindow(parent), m_doc(doc), m_display(display), m_recent(recent),
      m_view(new CQuillmereView(this, mapPageFactory))
{
    InitAppResources();
    setObjectName(QStringLiteral("CMainFrame"));
    setCentralWidget(m_view);
    setAcceptDrops(true);

    CreateToolBar();
    CreateStatusBar();
    CreateAccelerators();
    // Has to follow CreateToolBar: setting the states of the View menu's items reads m_toolbar.
    LoadMenu(kMenuPlainPages);

    // The document template joins the document with the view's Maps page and the history.
    m_doc.SetMapPage(m_view->MapPage());
    GetWorkspaceHistory().SetModifiedFlag(m_doc.ModifiedFlag());
    // The listener captures this, so the destructor has to clear it before the frame is gone.
    m_doc.SetChangeListener([this](CQuillmereDoc::Change change) {
        if (change == CQuillmereDoc::Change::Title) OnDocumentPathChanged();
        if (change == CQuillmereDoc::Change::Contents && m_tabView) m_tabView->update();
        UpdateIdleState();
    });
    connect(m_view, &CQuillmereView::selectionChanged, this, [this] { OnTabSelectionChanged(); });
    // aboutToBlock comes each time the event loop is about to wait, so UpdateIdleState runs very
    // often. It writes only what differs, because a write that causes new events would wake the
    // loop again.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &CMainFrame::UpdateIdleState);
    UpdateIdleState();
}

// The document, and the display if there is one, must still be alive here. Both are detached from
// the view in this body, because the view is a child widget that Qt deletes only afterwards, in
// the base class's destructor.
CMainFrame::~CMainFrame()
{
    // The recorded commands name the Maps page, which goes with this frame.
    GetWorkspaceHistory().Reset();
    // Only a display still bound to this frame's view is released; one attached to another window
    // is left as it is.
    if (m_display && m_tabView && m_display->getWindow() == m_tabView) {
        // Re-attaching to no window releases the surfaces and leaves the display bound to nothing.
        m_display->attach(nullptr);
    }
    m_doc.SetChangeListener(nullptr);
    m_doc.SetMapPage(nullptr);
}

void CMainFrame::CreateToolBar()
{
    m_toolbar = addToolBar(QStringLiteral("Toolbar"));
    m_toolbar->setObjectName(QStringLiteral("toolbar"));
    m_toolbar->setProperty(CQuillmereView::kWindowIdProperty, kToolbarId);
    m_toolbar->setMovable(false);
    m_toolbar->setIconSize(QSize(16, 15));

    struct Button
    {
        // 0 makes the row a separator, whose other fields stay null.
        int id;
        const char* icon;
        const char* tip;
        const char* status;
    };
    const Button buttons[] = {
        {kCmdFileOpen, ":/quillmere/open.xpm", "Open", "Open an existing workspace"},
        {kCmdFileSave, ":/quillmere/save.xpm", "Save", "Save the workspace"},
        {0, nullptr, nullptr, nullptr},
        {kCmdAppAbout, ":/quillmere/about.xpm", "About", "Show the program's version"},
        {kCmdContextHelp, ":/quillmere/help.xpm", "Help", "Help on the item clicked next"},
    };
    for (const Button& button : buttons) {
        if (button.id == 0) {
            m_toolbar->addSeparator();
            continue;
        }
        QAction* action = MakeAction(m_toolbar, QString::fromLatin1(button.tip), button.id);
        action->setIcon(QIcon(QString::fromLatin1(button.icon)));
        action->setToolTip(QString::fromLatin1(button.tip));
        action->setStatusTip(QString::fromLatin1(button.status));
        m_toolbar->addAction(action);
    }
    // One connection serves all the buttons, since the id is read from the action that was
    // triggered.
    connect(m_toolbar, &QToolBar::actionTriggered, this,
            [this](QAction* action) { ExecuteCommand(MenuResources::CommandIdOf(action)); });
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusbar"));
    bar->setProperty(CQuillmereView::kWindowIdProperty, kStatusBarId);
    auto* message = new QLabel(QStringLiteral("Ready"), bar);
    message->setObjectName(QStringLiteral("messagePane"));
    // Stretch 1 gives the message the width the indicators leave free. Status tips appear as
    // temporary messages that cover this label but not the permanent indicators.
    bar->addWidget(message, 1);
    // The lock keys' states cannot be read portably, so the indicators stay greyed as when off.
    for (const char* indicator : {"CAP", "NUM", "SCRL"}) {
        auto* pane = new QLabel(QString::fromLatin1(indicator), bar);
        pane->setObjectName(QString::fromLatin1(indicator));
        pane->setEnabled(false);
        bar->addPermanentWidget(pane);
    }
}

// The shortcuts belong to actions of the frame itself, because the menu bars are replaced as pages
// change. These actions are not passed to UpdateActions and stay enabled; the check in
// ExecuteCommand is what stops a key whose command is disabled at the moment.
void CMainFrame::CreateAccelerators()
{
    for (const MenuResources::Accelerator& accelerator : MenuResources::AcceleratorTable()) {
        QAction* action = MakeAction(this, QString(), accelerator.commandId);
        action->setObjectName(QStringLiteral("accelerator%1").arg(accelerator.commandId));
        action->setShortcuts(accelerator.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        const int id = accelerator.commandId;
        connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
        addAction(action);
    }
}

// An id BuildMenuBar does not know, such as 0, takes the menu bar off the frame. Otherwise a new
// bar is built and wired before setMenuBar takes ownership of it and disposes of the former one,
// so no pointer to an old menu or item may be kept across this call.
void CMainFrame::LoadMenu(int menuId)
{
    QMenuBar* bar = MenuResources::BuildMenuBar(menuId, this);
    if (!bar) {
        setMenuBar(nullptr);
        return;
    }
    for (QMenu* menu : bar->findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenuItems(menu); });
    // The bar reports the items of all its menus, so the items need no connections of their own.
    connect(bar, &QMenuBar::triggered, this,
            [this](QAction* action) { ExecuteCommand(MenuResources::CommandIdOf(action)); });
    setMenuBar(bar);
    // The items show their states at once, not only once a menu was opened.
    for (QMenu* menu : bar->findChildren<QMenu*>()) UpdateMenuItems(menu);
}

int CMainFrame::CurrentMenuId() const
{
    // menuWidget() is asked rather than menuBar(), which would create an empty bar where none is
    // set.
    QWidget* menu = menuWidget();
    return menu ? menu->property("menuId").toInt() : 0;
}

void CMainFrame::UpdateMenuItems(QMenu* menu)
{
    // Comes first because it deletes and creates actions; a list taken before it would hold
    // dangling pointers.
    FillRecentFiles(menu);
    UpdateActions(menu->actions());
}

void CMainFrame::UpdateActions(const QList<QAction*>& actions) const
{
    for (QAction* action : actions) {
        const int id = MenuResources::CommandIdOf(action);
        // Separators, submenu titles and actions without a command keep their state.
        if (id == 0) continue;
        bool enabled = true;
        bool checked = false;
        UpdateCommand(id, &enabled, &checked);
        if (action->isEnabled() != enabled) action->setEnabled(enabled);
        // Undo and Redo say what they would undo or redo; the shortcut after the tab stays.
        if (id == kCmdEditUndo || id == kCmdEditRedo) {
            const CWorkspaceHistory& history = GetWorkspaceHistory();
            const QString name =
                QString::fromStdString(id == kCmdEditUndo ? history.UndoMenuText() : history.RedoMenuText());
            // Takes what follows the first tab: "&Undo\tCtrl+Z" gives "Ctrl+Z", which is then put
            // behind the new name. Without a tab the name stands alone.
            const QString shortcut = action->text().section(QLatin1Char('\t'), 1);
            const QString text = shortcut.isEmpty() ? name : name + QLatin1Char('\t') + shortcut;
            if (action->text() != text) action->setText(text);
        }
        // Qt flips a checkable item by itself when it is clicked. This puts back the state the
        // command really has, at the latest when the menu is next opened.
        if (action->isCheckable() && action->isChecked() != checked) action->setChecked(checked);
    }
}

// Replaces the menu's run of recent-file items with the list's present entries, inserted before
// the item that followed the run. A menu without such an item is left alone, which is how menus
// other than File pass through here.
void CMainFrame::FillRecentFiles(QMenu* menu)
{
    QList<QAction*> actions = menu->actions();
    auto first = std::find_if(actions.begin(), actions.end(),
                              [](QAction* a) { return IsRecentFileCommand(MenuResources::CommandIdOf(a)); });
    if (first == actions.end()) return;
    auto last = std::find_if(first, actions.end(),
                             [](QAction* a) { return !IsRecentFileCommand(MenuResources::CommandIdOf(a)); });
    QAction* before = last == actions.end() ? nullptr : *last;
    // actions is a separate copy of the menu's list, so the iterators stay valid while the menu
    // loses its items.
    for (auto it = first; it != last; ++it) {
        menu->removeAction(*it);
        delete *it;
    }
    const int count = m_recent ? std::min(m_recent->Count(), kRecentFileCount) : 0;
    // One item has to remain even for an empty list, since the next call finds the place by it.
    // UpdateCommand shows it disabled, because index 0 is not below a count of 0.
    if (count == 0) {
        menu->insertAction(before, MakeAction(menu, QStringLiteral("Recent File"), kCmdRecentFile1));
        return;
    }
    for (int i = 0; i < count; ++i) {
        // Entry i gets the id kCmdRecentFile1 + i, so the third entry has offset 2, and
        // ExecuteCommand turns that back into index 2.
        QAction* action = MakeAction(menu, m_recent->MenuText(i), kCmdRecentFile1 + i);
        action->setStatusTip(m_recent->At(i));
        menu->insertAction(before, action);
    }
}

bool CMainFrame::IsMapsCommand(int commandId) const
{
    return std::find(kMapsCommands.begin(), kMapsCommands.end(), commandId) != kMapsCommands.end();
}

bool CMainFrame::IsMapsPageCurrent() const
{
    // Also tests the page itself, so that callers may use MapPage() without a null check once this
    // is true.
    return m_tabView && m_tabView->GetCurrentPageId() == CQuillmereView::kMapsPageId && m_tabView->MapPage();
}

// Both pointers must be valid, as they are written at once. An id without a case of its own stays
// enabled and unchecked, even an unknown one; it is ExecuteCommand that then returns false for it.
void CMainFrame::UpdateCommand(int commandId, bool* enabled, bool* checked) const
{
    *enabled = true;
    *checked = false;
    if (IsMapsCommand(commandId)) {
        if (IsMapsPageCurrent())
            m_tabView->MapPage()->UpdateCommand(commandId, enabled, checked);
        else
            *enabled = false;
        return;
    }
    if (IsRecentFileCommand(commandId)) {
        *enabled = m_recent && commandId - kCmdRecentFile1 < m_recent->Count();
        return;
    }
    switch (commandId) {
    case kCmdEditUndo:
        *enabled = GetWorkspaceHistory().CanUndo() != 0;
        break;
    case kCmdEditRedo:
        *enabled = GetWorkspaceHistory().CanRedo() != 0;
        break;
    case kCmdFileSave:
    case kCmdFileSaveAs:
        *enabled = m_tabView != nullptr;
        break;
    case kCmdExportCurrentAnimation:
        *enabled = GetSpriteBank().GetCurrentAnimation() != nullptr;
        break;
    case kCmdViewToolbar:
        *checked = !m_toolbar->isHidden();
        break;
    case kCmdViewStatusBar:
        *checked = !statusBar()->isHidden();
        break;
    case kCmdHelpTopics:
    case kCmdContextHelp:
    case kCmdHelp:
        // There is no help file to show.
        *enabled = false;
        break;
    default:
        break;
    }
}

bool CMainFrame::ExecuteCommand(int commandId)
{
    if (commandId == 0) return false;
    bool enabled = true;
    bool checked = false;
    // The state is worked out anew instead of trusting the action that was triggered, which for a
    // shortcut is never greyed.
    UpdateCommand(commandId, &enabled, &checked);
    if (!enabled) return false;

    // Enabled here means that IsMapsPageCurrent() held, so neither m_tabView nor its page is null.
    // The page's own answer is returned, and title and toolbar follow at the next idle update.
    if (IsMapsCommand(commandId)) return m_tabView->MapPage()->HandleCommand(commandId);
    // True says that the command was carried out, not that the file could be opened.
    if (IsRecentFileCommand(commandId)) {
        OnOpenRecentFile(commandId - kCmdRecentFile1);
        return true;
    }
    switch (commandId) {
    case kCmdFileNew:
        if (m_doc.SaveModified()) m_doc.OnNewDocument();
        break;
    case kCmdFileOpen:
        OnFileOpen();
        break;
    case kCmdFileSave:
        // Where the document has no path, this passes null just as Save As does, so both take the
        // same route.
        m_doc.SaveWorkspace(m_doc.GetWorkspacePath());
        break;
    case kCmdFileSaveAs:
        m_doc.SaveWorkspace(nullptr);
        break;
    case kCmdExport:
        OnExport();
        break;
    case kCmdExportAnimations:
    case kCmdExportCurrentAnimation:
        // One call serves both commands; the last argument is true only for the current animation.
        CAnimationExportCommand::Run(this, GetSpriteBank(), commandId == kCmdExportCurrentAnimation);
        break;
    case kCmdReset:
        OnReset();
        break;
    case kCmdAppExit:
        // Goes through closeEvent, so unsaved work is asked about here as well.
        close();
        break;
    case kCmdEditUndo:
        OnUndo();
        break;
    case kCmdEditRedo:
        OnRedo();
        break;
    case kCmdViewToolbar:
        // Toggles the bar: a hidden one gets setVisible(true), a shown one setVisible(false).
        m_toolbar->setVisible(m_toolbar->isHidden());
        break;
    case kCmdViewStatusBar:
        statusBar()->setVisible(statusBar()->isHidden());
        break;
    case kCmdAppAbout:
        OnAbout();
        break;
    case kCmdCreateNewElement:
        if (m_tabView) m_tabView->CreateNewElement();
        break;
    case kCmdImportSpriteSheets:
        RunImportSpriteSheetsCommand();
        // Repainted whether or not every sheet came in.
        if (m_tabView) m_tabView->update();
        break;
    default:
        return false;
    }
    UpdateIdleState();
    return true;
}

void CMainFrame::OnFileOpen()
{
    FileDialogRequest request;
    request.title = "Open";
    request.filter = "Quillmere Workspaces (*.qmws);;All Files (*)";
    request.defaultSuffix = "qmws";
    std::vector<std::string> chosen = GetFileDialogService().AskOpenFiles(request, false);
    if (!chosen.empty()) OpenWorkspace(QString::fromStdString(chosen.front()));
}

bool CMainFrame::OpenWorkspace(const QString& path)
{
    if (!m_doc.SaveModified()) return false;
    return m_doc.OnOpenDocument(LocalPath(path).constData());
}

bool CMainFrame::ProcessShellCommand(const QStringList& arguments)
{
    // Starts at 1 to pass over the program's name. A line with nothing but options opens no file
    // and still returns true; whatever follows the first path is ignored.
    for (int i = 1; i < arguments.size(); ++i) {
        if (!arguments[i].startsWith(QLatin1Char('-'))) return OpenWorkspace(arguments[i]);
    }
    return true;
}

void CMainFrame::OnOpenRecentFile(int index)
{
    if (!m_recent || index >= m_recent->Count()) return;
    // The path is copied before SaveModified, because saving under a new name can add an entry
    // through OnDocumentPathChanged and shift the indices. For the same reason the removal below
    // looks the path up again instead of using index.
    const QString path = m_recent->At(index);
    if (!m_doc.SaveModified()) return;
    // A file that cannot be opened any more leaves the list (it has said why).
    if (!m_doc.OnOpenDocument(LocalPath(path).constData())) m_recent->Remove(m_recent->Entries().indexOf(path));
}

void CMainFrame::OnReset()
{
    // Once the user means it, unsaved work is offered for saving as before New.
    if (GetMessageService().AskString(IDS_CONFIRM_RESET) && m_doc.SaveModified()) m_doc.OnNewDocument();
}

void CMainFrame::OnExport()
{
    CPluginListDialog list(CPluginListDialog::kKindExporters, this);
    if (!RunModalDialog(list)) return;
    // Whatever the plugin does, the unsaved work is on disk before it runs.
    if (m_doc.IsModified()) m_doc.WriteRecoveryCopy(true);
    // The plugin runs in a child process: one that crashes, hangs (Cancel) or exits loses nothing here.
    CQtPluginWait wait(this);
    bool exported;
    {
        // The inner block ends the wait cursor before the failure message can open.
        CWaitCursor busy;
        exported = ExportWithPlugin(list.SelectedPath().c_str(), nullptr, &wait);
    }
    if (!exported) GetMessageService().ShowString(IDS_CANT_EXPORT_DATA);
}

void CMainFrame::OnAbout()
{
    // open() returns at once, so the dialog must outlive this method. It lives on the heap and
    // deletes itself when closed.
    auto* about = new CAboutDialog(this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->open();
}

void CMainFrame::OnUndo()
{
    CWorkspaceHistory& history = GetWorkspaceHistory();
    if (!history.CanUndo()) return;
    history.Undo();
    // The history changes the data without the view's doing, so the page is asked to repaint.
    if (m_tabView) m_tabView->update();
}

void CMainFrame::OnRedo()
{
    CWorkspaceHistory& history = GetWorkspaceHistory();
    if (!history.CanRedo()) return;
    history.Redo();
    if (m_tabView) m_tabView->update();
}

void CMainFrame::OnDocumentPathChanged()
{
    // A document without a path, such as a new one, adds nothing to the list. decodeName undoes
    // the encoding made in LocalPath.
    if (const char* path = m_doc.GetWorkspacePath(); path && m_recent) m_recent->Add(QFile::decodeName(path));
}

void CMainFrame::UpdateIdleState()
{
    // "[*]" marks where Qt shows the modified star; one in a file name must stay text.
    QString name = QString::fromStdString(m_doc.GetTitle());
    // Qt reads a doubled marker as plain text: the name "a[*]b" becomes "a[*][*]b" and is shown as
    // "a[*]b", while the single marker appended below carries the star.
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    const QString title = name + QStringLiteral("[*] - ") + QString::fromLatin1(kAppTitle);
    if (windowTitle() != title) setWindowTitle(title);
    if (isWindowModified() != m_doc.IsModified()) setWindowModified(m_doc.IsModified());
    // Menu items are refreshed when their menu opens; toolbar buttons have no such moment and are
    // refreshed here.
    UpdateActions(m_toolbar->actions());
}

void CMainFrame::ActivateFrame()
{
    // A frame that is hidden and shown again comes here again. m_tabView being set marks the work
    // as done, even if the display could not be bound, so that message appears once.
    if (m_tabView) return;
    unsetCursor();
    // Set before the calls below, since OnTabSelectionChanged returns at once while it is null.
    m_tabView = m_view;
    if (!m_display || !m_display->attach(m_tabView)) GetMessageService().ShowString(IDS_CANT_INIT_DIRECTX);
    OnTabSelectionChanged();
}

void CMainFrame::OnActivate(bool byMouseClick)
{
    // event() passes true when a mouse button is down, so coming back by Alt+Tab checks the files
    // and a click into the window does not.
    if (!byMouseClick) GetFileWatchList().CheckForChanges();
}

void CMainFrame::OnTabSelectionChanged()
{
    // Selections made before the activation are passed over; ActivateFrame calls this method for
    // the tab that is selected by then.
    if (!m_tabView) return;
    m_tabView->ShowCurrentPage();
    if (!menuWidget()) return;
    switch (m_tabView->GetCurrentPageId()) {
    case CQuillmereView::kMapsPageId:
        LoadMenu(kMenuMaps);
        break;
    case CQuillmereView::kMetaSpritesPageId:
        LoadMenu(kMenuMetaSprites);
        break;
    case CQuillmereView::kHeroControlsPageId:
    case CQuillmereView::kPathsPageId:
    case CQuillmereView::kStoryboardPageId:
        LoadMenu(kMenuPlainPages);
        break;
    default:
        LoadMenu(0);
        break;
    }
    UpdateIdleState();
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    ActivateFrame();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // SaveModified returns false when the user cancels; ignoring the event then keeps the window
    // open.
    if (m_doc.SaveModified())
        event->accept();
    else
        event->ignore();
}

bool CMainFrame::event(QEvent* event)
{
    // The base class handles the event first, and its result is returned whatever the activation
    // check does.
    const bool result = QMainWindow::event(event);
    // A window activated by a click has the button still down when it hears of it.
    if (event->type() == QEvent::WindowActivate) OnActivate(QGuiApplication::mouseButtons() != Qt::NoButton);
    return result;
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Without this acceptance Qt sends no drop event, so drags without a workspace file are
    // refused from the start.
    if (!DroppedWorkspace(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    // The path is copied out now because the mime data belongs to the drag and may be gone when
    // the queued call runs. With this as its context object, the call is dropped if the frame is
    // destroyed first.
    const QString path = DroppedWorkspace(event->mimeData());
    if (path.isEmpty()) return;
    event->acceptProposedAction();
    // Opened once the drop is over: the save question must not run inside the drag.
    QMetaObject::invokeMethod(this, [this, path] { OpenWorkspace(path); }, Qt::QueuedConnection);
}
