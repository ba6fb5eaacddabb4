#include "app/shell/quillmere_app.h"

#include "app/shell/app_resources.h"
#include "app/shell/box_message_service.h"
#include "app/shell/main_frame.h"
#include "app/metasprites/main_view_meta_sprites.h"
#include "app/shell/process_objects.h"
#include "app/shell/qt_file_dialog_service.h"
#include "app/shell/qt_wait_cursor.h"
#include "app/shell/recovery_keeper.h"
#include "app/shell/recent_file_list.h"
#include "app/shell/save_changes_box.h"
#include "app/metasprites/qt_speed_dialog_service.h"
#include "foundation/app_directory.h"
#include "foundation/file_dialog_service.h"
#include "foundation/message_service.h"
#include "spriteeditor/sprite_bank.h"
#include "workspace/quillmere_doc.h"

#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QSettings>

namespace {

// How long unsaved work waits before its first recovery copy: a minute, or QM_RECOVERY_DELAY_MS
// milliseconds when that is set (to try recovery without waiting).
int64_t RecoveryDelay()
{
    bool ok = false;
    const int64_t delay = qEnvironmentVariable("QM_RECOVERY_DELAY_MS").toLongLong(&ok);
    return ok && delay >= 0 ? delay : CRecoverySchedule::kDelayMs;
}

} // namespace

CQuillmereApp::CQuillmereApp(int& argc, char** argv, CProcessObjects& objects)
    : QApplication(argc, argv), m_objects(objects)
{
    setOrganizationName(QString::fromLatin1(kSettingsOrganization));
    setApplicationName(QString::fromLatin1(kSettingsApplication));
    setApplicationVersion(QStringLiteral("0.11a"));
    setDesktopFileName(QStringLiteral("quillmere"));
}

CQuillmereApp::~CQuillmereApp()
{
    ExitInstance(0);
}

bool CQuillmereApp::InitInstance()
{
    InitAppResources();
    setWindowIcon(QIcon(QStringLiteral(":/quillmere/quillmere.xpm")));

    // Settings and the recent files.
    m_settings = std::make_unique<QSettings>();
    m_recent = std::make_unique<CRecentFileList>(m_settings.get());

    // The editor's way of showing messages, asking for files and showing that it is busy.
    m_messages = std::make_unique<CBoxMessageService>();
    m_fileDialogs = std::make_unique<CQtFileDialogService>();
    SetMessageService(m_messages.get());
    SetFileDialogService(m_fileDialogs.get());
    m_speedDialogs = std::make_unique<CQtSpeedDialogService>();
    SetSpeedDialogService(m_speedDialogs.get());
    InstallQtWaitCursorHooks();

    // The document template: document, frame and tabbed view; the first, empty workspace.
    m_doc = std::make_unique<CQuillmereDoc>();
    m_frame = std::make_unique<CMainFrame>(*m_doc, m_display, m_recent.get());
    m_messages->SetParent(m_frame.get());
    m_fileDialogs->SetParent(m_frame.get());
    m_speedDialogs->SetParent(m_frame.get());
    m_doc->SetSaveChangesPrompt(
        [this](const std::string& question) { return AskSaveChangesWithBox(m_frame.get(), question); });
    m_doc->OnNewDocument();

    // Maximised; the first activation binds the display and shows the Maps page. The normal size is
    // the screen's work area too, so that where no window manager honours the maximised state the
    // window still opens usable instead of at a widget's tiny default size.
    if (QScreen* screen = QGuiApplication::primaryScreen()) m_frame->setGeometry(screen->availableGeometry());
    m_frame->showMaximized();
    m_frame->repaint();

    m_objects.SetDirectories(GetAppDirectory());
    // The application's sprite bank: GetSpriteBank gives it from now on. Its owner is the tabbed
    // view's MetaSprites page, whose panes hear of every change of the current animation.
    CQuillmereView* view = m_frame->View();
    m_spriteBank = std::make_unique<CSpriteBank>(view ? view->MetaSpritesPage() : nullptr);
    SetApplicationSpriteBank(m_spriteBank.get());

    // Copies of unsaved work are kept from now on; those an editor left when it did not close
    // normally are offered before anything else is opened.
    m_recovery = std::make_unique<CRecoveryKeeper>(*m_doc, std::make_unique<CRecoveryStore>(), RecoveryDelay());
    m_recovery->OfferOrphans();

    // The command line: a workspace to open. One that cannot be opened has said why; the editor
    // stays open on the new workspace, as after File > Open, rather than vanishing under someone
    // who opened a damaged file from the desktop.
    m_frame->ProcessShellCommand(QApplication::arguments());
    return true;
}

int CQuillmereApp::ExitInstance(int result)
{
    if (m_settings) m_settings->sync();
    // A normal exit: the work was saved or the user chose to leave it.
    if (m_recovery) m_recovery->Close();
    m_recovery.reset();
    m_frame.reset();
    m_doc.reset();
    // After the frame, whose end empties the history: no recorded command outlives the bank's
    // animations and the command frames they keep.
    SetApplicationSpriteBank(nullptr);
    m_spriteBank.reset();
    if (m_messages) SetMessageService(nullptr);
    if (m_fileDialogs) SetFileDialogService(nullptr);
    if (m_speedDialogs) SetSpeedDialogService(nullptr);
    RemoveQtWaitCursorHooks();
    m_fileDialogs.reset();
    m_speedDialogs.reset();
    m_messages.reset();
    m_recent.reset();
    m_settings.reset();
    return result;
}
