// app/shell: what holds the editor together, whichever page is shown.
//   - start-up and the window: the application (this file), the process-wide objects, the main
//     frame with its menus, toolbar and accelerators, the tabbed view over the pages;
//   - the services the models ask through interfaces, done with Qt: message boxes, file dialogs,
//     the busy cursor, window timers, the save-changes question, the modal-dialog runner that
//     tests replace;
//   - what both pages build on: the dialog base classes, the element tree, the grid and
//     checkerboard painters; and the about box, the recent-file list and the recovery keeper.
// The pages live in app/maps and app/metasprites, the export dialogs in app/export.
#pragma once
#include <QApplication>

#include <memory>

class CBoxMessageService;
class CMainFrame;
class CProcessObjects;
class CQtFileDialogService;
class CQtSpeedDialogService;
class CSpriteBank;
class CQuillmereDoc;
class CRecentFileList;
class CRecoveryKeeper;
class QSettings;
class sdm_cDisplayDx;

// The application object: start-up joins the workspace document, the main frame and the tabbed
// view, installs the editor's message boxes, file dialogs and busy cursor, shows the maximised main
// window and opens the workspace named on the command line (one that cannot be opened leaves the
// editor on a new workspace); shutdown takes all of it down again.
class CQuillmereApp : public QApplication
{
    Q_OBJECT
public:
    static constexpr const char* kSettingsOrganization = "Local AppWizard-Generated Applications";
    static constexpr const char* kSettingsApplication = "Quillmere";

    // objects: the process-wide objects made before the application (not owned).
    CQuillmereApp(int& argc, char** argv, CProcessObjects& objects);
    ~CQuillmereApp() override;

    // The display bound to the tabbed view at the frame's first activation (not owned).
    void SetDisplay(sdm_cDisplayDx* display) { m_display = display; }

    // Start-up; false would end the program. A workspace on the command line that cannot be opened
    // does not: the message says why and the editor goes on with its new workspace.
    bool InitInstance();
    // Shutdown: saves the settings, takes down the frame, the document and the services, and gives
    // back result as the program's exit status.
    int ExitInstance(int result);

    CMainFrame* MainFrame() const { return m_frame.get(); }

private:
    CProcessObjects& m_objects;
    sdm_cDisplayDx* m_display = nullptr;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<CRecentFileList> m_recent;
    std::unique_ptr<CBoxMessageService> m_messages;
    std::unique_ptr<CQtFileDialogService> m_fileDialogs;
    std::unique_ptr<CQtSpeedDialogService> m_speedDialogs;
    std::unique_ptr<CQuillmereDoc> m_doc;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<CSpriteBank> m_spriteBank;
    std::unique_ptr<CRecoveryKeeper> m_recovery;
};
