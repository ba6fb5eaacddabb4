#pragma once
#include "app/shell/quillmere_view.h"

#include <QMainWindow>

class CQuillmereDoc;
class CRecentFileList;
class QAction;
class QLabel;
class QMenu;
class QToolBar;
class sdm_cDisplayDx;

// The main window: toolbar, status bar and the tabbed view as its client. It swaps the menu bar
// when the page changes, refreshes the items' enabled and checked states before a menu shows,
// routes every command (menus, toolbar, accelerators) by its id to the page, the document or the
// edit history, binds the display on its first activation and checks the watched pictures on
// every activation that is not a mouse click.
class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr const char* kAppTitle = "2D Quillmere";
    static constexpr int kToolbarId = 0xE800;
    static constexpr int kStatusBarId = 0xE801;

    // doc: the workspace (not owned; it gets the tabbed view's Maps page). display: bound to the
    // tabbed view on the first activation; null counts as a display that cannot be bound.
    // recent: the recent-file list (not owned; null: none). mapPageFactory: see CQuillmereView.
    CMainFrame(CQuillmereDoc& doc, sdm_cDisplayDx* display, CRecentFileList* recent,
               const CQuillmereView::MapPageFactory& mapPageFactory = {}, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The tabbed view, recorded at the first activation (null before).
    CQuillmereView* TabView() const { return m_tabView; }
    // The tabbed view whether or not the frame was activated yet.
    CQuillmereView* View() const { return m_view; }
    CQuillmereDoc& Document() const { return m_doc; }

    // Carries out a command as a menu item, toolbar button or accelerator does: nothing when its
    // update state is disabled. True when it was carried out.
    bool ExecuteCommand(int commandId);
    // The state an item of that command shows.
    void UpdateCommand(int commandId, bool* enabled, bool* checked) const;

    // Opens a workspace as File Open does once a file was chosen: asks to save a modified workspace
    // first. False when the user cancelled or the file could not be opened.
    bool OpenWorkspace(const QString& path);

    // The program's command line (arguments[0] is the program): the first argument that is not an
    // option names a workspace to open. False when it could not be opened.
    bool ProcessShellCommand(const QStringList& arguments);

    // The first activation: records the tabbed view, binds the display, switches to the page of
    // the selected tab. Runs once; showing the frame calls it.
    void ActivateFrame();
    // An activation of the frame: unless it came from a mouse click, the watched pictures are
    // compared with their files.
    void OnActivate(bool byMouseClick);
    // The page switch after the tab selection changed: shows the page (resetting the history) and
    // puts that page's menu on the frame.
    void OnTabSelectionChanged();

    // Title bar and toolbar brought in line with the document and the history, as the framework
    // does when the program is idle.
    void UpdateIdleState();

    // The id of the menu bar on the frame, or 0 when it has none.
    int CurrentMenuId() const;
    QToolBar* ToolBar() const { return m_toolbar; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateToolBar();
    void CreateStatusBar();
    void CreateAccelerators();
    void LoadMenu(int menuId);
    void UpdateMenuItems(QMenu* menu);
    // Each action that carries a command takes that command's enabled and checked state.
    void UpdateActions(const QList<QAction*>& actions) const;
    void FillRecentFiles(QMenu* menu);
    bool IsMapsCommand(int commandId) const;
    bool IsMapsPageCurrent() const;

    void OnFileOpen();
    void OnOpenRecentFile(int index);
    void OnReset();
    void OnExport();
    void OnAbout();
    void OnUndo();
    void OnRedo();
    void OnDocumentPathChanged();

    CQuillmereDoc& m_doc;
    sdm_cDisplayDx* m_display;
    CRecentFileList* m_recent;
    CQuillmereView* m_view;
    CQuillmereView* m_tabView = nullptr;
    QToolBar* m_toolbar = nullptr;
    QString m_lastRecordedPath;
};
