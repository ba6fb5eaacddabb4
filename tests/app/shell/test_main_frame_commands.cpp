/*
 * Drives the editor's main window through menu commands, window events and command lines, and
 * checks what the workspace, the files on disk and the recent file list hold afterwards. Answers
 * to message boxes, save questions and file dialogs are queued before a command, which uses them
 * up while it runs; the recorded questions and requests are read after it. Layers and maps are
 * read from the global registries, so a test sees the same workspace the window edits. Tests that
 * run a table reuse one window for its rows and therefore set the document's state again at the
 * start of each row.
 */
#include "tests/app/editor_fixture.h"

#include "app/shell/about_dialog.h"
#include "app/shell/command_ids.h"
#include "display/test_seams.h"
#include "foundation/file_watch_listener.h"
#include "foundation/string_table.h"
#include "mapeditor/map_layer.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/tile_map_registry.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QEventLoop>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>

#include <optional>

namespace {

using FrameCommandTest = EditorFixture;

// Copies the names in registry order, so one comparison checks how many layers there are, which
// ones, and their order.
std::vector<std::string> LayerNames()
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < GetMapLayerCount(); ++i) names.push_back(GetMapLayer(i)->GetName());
    return names;
}

bool Exists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }

// The same command runs three times on one workspace: refused, confirmed but cancelled at the save
// question, then confirmed without saving. The first two must leave everything in place for the
// next.
TEST_F(FrameCommandTest, ResetAskedFirstAndOnlyYesEmptiesTheWorkspace)
{
    ASSERT_NE(page->CreateNewLayer("Ground", LayerSize{4, 3}), nullptr);
    ASSERT_NE(page->CreateNewMap("World"), nullptr);
    // The path only names the document here; no such file is written. The title is the file name
    // without its extension, so "level1".
    doc.SetWorkspacePath("/w/level1.qmws");
    doc.SetModifiedFlag(true);

    messages.QueueAnswer(false);
    // True means that the command was handled, not that it took effect: the reset was refused here
    // and the result is the same.
    EXPECT_TRUE(frame->ExecuteCommand(kCmdReset));
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_TRUE(messages.Last().IsQuestion());
    EXPECT_EQ(messages.Last().text, "Do you really want to reset ?");
    EXPECT_EQ(messages.Last().caption, "Quillmere");
    EXPECT_EQ(LayerNames(), std::vector<std::string>{"Ground"});
    EXPECT_EQ(GetTileMapCount(), 1);
    EXPECT_EQ(doc.GetTitle(), "level1");
    EXPECT_TRUE(doc.IsModified());

    // Confirmed, the reset offers to save the changes first; Cancel keeps everything.
    messages.QueueAnswer(true);
    saveAnswers.push_back(CQuillmereDoc::SaveChangesAnswer::Cancel);
    EXPECT_TRUE(frame->ExecuteCommand(kCmdReset));
    EXPECT_EQ(saveQuestions, std::vector<std::string>{"Save changes to level1?"});
    EXPECT_EQ(LayerNames(), std::vector<std::string>{"Ground"});
    EXPECT_TRUE(doc.IsModified());

    messages.QueueAnswer(true);
    saveAnswers.push_back(CQuillmereDoc::SaveChangesAnswer::No);
    EXPECT_TRUE(frame->ExecuteCommand(kCmdReset));
    EXPECT_TRUE(LayerNames().empty());
    EXPECT_EQ(GetTileMapCount(), 0);
    EXPECT_EQ(doc.GetTitle(), "Untitled");
    EXPECT_EQ(doc.GetWorkspacePath(), nullptr);
    EXPECT_FALSE(doc.IsModified());
    // One save question for each confirmed reset. The refused one stopped before asking, and the
    // list was not cleared in between.
    EXPECT_EQ(saveQuestions.size(), 2u);
    EXPECT_EQ(frame->windowTitle(), "Untitled[*] - 2D Quillmere");
}

// "[*]" is Qt's placeholder for the modified mark. windowTitle() returns it unchanged, so the
// title is the same for both states and the mark itself has to be checked through
// isWindowModified().
TEST_F(FrameCommandTest, TheCaptionShowsTheWorkspaceAndWhetherItChanged)
{
    struct Row
    {
        const char* path;
        bool modified;
        const char* title;
    };
    const Row rows[] = {
        {nullptr, false, "Untitled[*] - 2D Quillmere"},
        {"/w/level1.qmws", false, "level1[*] - 2D Quillmere"},
        {"/w/level1.qmws", true, "level1[*] - 2D Quillmere"},
        {"/w/odd[*]name.qmws", true, "odd[*][*]name[*] - 2D Quillmere"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        doc.SetWorkspacePath(row.path);
        doc.SetModifiedFlag(row.modified);
        EXPECT_EQ(frame->windowTitle(), row.title);
        EXPECT_EQ(frame->isWindowModified(), row.modified);
    }
    // An edit marks the document through the history; the caption follows when the program is idle.
    doc.SetModifiedFlag(false);
    ASSERT_NE(page->CreateNewLayer("Ground", LayerSize{1, 1}), nullptr);
    // The window still has the old state directly after the edit, because the event loop has not
    // run since.
    EXPECT_FALSE(frame->isWindowModified());
    QEventLoop idle; // waits for the timer, so the program is idle meanwhile
    // The loop ends after 20 ms, which leaves it idle long enough for the caption to be brought up
    // to date.
    QTimer::singleShot(20, &idle, &QEventLoop::quit);
    idle.exec();
    EXPECT_TRUE(frame->isWindowModified());
}

TEST_F(FrameCommandTest, AboutShowsTheVersion)
{
    EXPECT_TRUE(frame->ExecuteCommand(kCmdAppAbout));
    // The dialog can be found once the command has returned, so it is modal without blocking the
    // caller; an own event loop inside the command would hang the test here.
    auto* about = frame->findChild<CAboutDialog*>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_TRUE(about->isModal());
    EXPECT_EQ(about->windowTitle(), "About Quillmere");
    QStringList texts;
    for (QLabel* label : about->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains("Quillmere Alpha Version 0.11a"));
    // Closes the dialog, so no modal window is left in front of the frame.
    about->accept();
}

TEST_F(FrameCommandTest, SaveOfANewWorkspaceAsksForAPathAndCancelWritesNothing)
{
    ASSERT_NE(page->CreateNewLayer("Ground", LayerSize{2, 2}), nullptr);
    ASSERT_TRUE(doc.IsModified());

    // No answer is queued, so the dialog counts as cancelled. The command still reports true, and
    // the document stays modified and out of the recent list.
    EXPECT_TRUE(frame->ExecuteCommand(kCmdFileSave));
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].title, "Save Workspace");
    EXPECT_EQ(dialogs.requests[0].filter, "Quillmere Workspaces (*.qmws);;All Files (*)");
    EXPECT_EQ(dialogs.requests[0].initialName, "*.qmws");
    EXPECT_EQ(dialogs.requests[0].defaultSuffix, "qmws");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(recent->Count(), 0);

    const std::string path = temp.Path("level1.qmws");
    // With an answer queued, the same command now writes the file and takes over its path, which
    // the title, the caption and the recent list must all show.
    dialogs.saveAnswers.push_back(path);
    EXPECT_TRUE(frame->ExecuteCommand(kCmdFileSave));
    EXPECT_TRUE(Exists(path));
    EXPECT_FALSE(Exists(temp.Path("level1.bak"))); // a first save has nothing to back up
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetTitle(), "level1");
    EXPECT_EQ(frame->windowTitle(), "level1[*] - 2D Quillmere");
    EXPECT_FALSE(frame->isWindowModified());
    EXPECT_EQ(recent->At(0).toStdString(), path);
    EXPECT_EQ(messages.Count(), 0u);

    // With a path, Save asks nothing; Save As always asks.
    EXPECT_TRUE(frame->ExecuteCommand(kCmdFileSave));
    // Still 2, from the cancelled and the answered dialog above. Save As then raises it to 3
    // although the document has a path; no answer is left, so that dialog is cancelled.
    EXPECT_EQ(dialogs.requests.size(), 2u);
    EXPECT_TRUE(frame->ExecuteCommand(kCmdFileSaveAs));
    EXPECT_EQ(dialogs.requests.size(), 3u);
}

TEST_F(FrameCommandTest, SavedWorkspaceReopensAsItWas)
{
    CMapLayer* ground = page->CreateNewLayer("Ground", LayerSize{4, 3});
    ASSERT_NE(ground, nullptr);
    // One cell off the diagonal in a layer that is not square, so mixing up columns and lines
    // while saving or loading would be noticed.
    ASSERT_TRUE(ground->SetCell(1, 2, CMapCell::Block(0, 16, 8)));
    ASSERT_NE(page->CreateNewLayer("Sky", LayerSize{2, 5}), nullptr);
    ASSERT_NE(page->CreateNewMap("World"), nullptr);
    const std::string path = temp.Path("level1.qmws");
    dialogs.saveAnswers.push_back(path);
    ASSERT_TRUE(frame->ExecuteCommand(kCmdFileSaveAs));
    // The exact bytes are kept to prove at the end that opening did not rewrite the file.
    const std::string saved = ReadWholeFile(path);
    ASSERT_FALSE(saved.empty());

    // One answer is enough: the workspace has just been saved, so the reset has no changes to ask
    // about.
    messages.QueueAnswer(true);
    ASSERT_TRUE(frame->ExecuteCommand(kCmdReset));
    ASSERT_TRUE(LayerNames().empty());

    dialogs.openAnswers.push_back({path});
    EXPECT_TRUE(frame->ExecuteCommand(kCmdFileOpen));
    ASSERT_EQ(dialogs.requests.back().title, "Open");
    EXPECT_EQ(LayerNames(), (std::vector<std::string>{"Ground", "Sky"}));
    ASSERT_NE(FindMapLayer("Ground"), nullptr);
    EXPECT_EQ(FindMapLayer("Ground")->GetWidth(), 4);
    EXPECT_EQ(FindMapLayer("Ground")->GetHeight(), 3);
    EXPECT_EQ(FindMapLayer("Ground")->GetCell(1, 2), CMapCell::Block(0, 16, 8));
    EXPECT_EQ(GetTileMapCount(), 1);
    EXPECT_EQ(doc.GetTitle(), "level1");
    EXPECT_FALSE(doc.IsModified());
    // Nothing of the load can be undone.
    EXPECT_EQ(GetWorkspaceHistory().Count(), 0);
    EXPECT_EQ(ReadWholeFile(path), saved); // opening writes nothing
}

// Each save moves the older files down one step. After four saves the file itself holds version 3,
// .bak version 2, .ba1 version 1 and .ba2 version 0.
TEST_F(FrameCommandTest, EachSaveKeepsThreeGenerationsOfBackups)
{
    const std::string path = temp.Path("level1.qmws");
    // A single answer serves all four saves: the first asks for the path and the others reuse it.
    dialogs.saveAnswers.push_back(path);
    std::vector<std::string> versions;
    for (int save = 0; save < 4; ++save) {
        ASSERT_NE(page->CreateNewLayer("Layer" + std::to_string(save), LayerSize{1, 1}), nullptr);
        ASSERT_TRUE(frame->ExecuteCommand(kCmdFileSave));
        versions.push_back(ReadWholeFile(path));
        // Neighbouring versions must differ, or the backup checks below could pass with the wrong
        // generation. The first is compared with an empty string, which shows that something was
        // written.
        ASSERT_NE(versions.back(), save == 0 ? std::string() : versions[size_t(save) - 1]);
    }
    EXPECT_EQ(ReadWholeFile(temp.Path("level1.bak")), versions[2]);
    EXPECT_EQ(ReadWholeFile(temp.Path("level1.ba1")), versions[1]);
    EXPECT_EQ(ReadWholeFile(temp.Path("level1.ba2")), versions[0]);
    EXPECT_EQ(messages.Count(), 0u);
}

// Runs each answer to the save question once by closing the window and once by the Exit command.
// The window may close only if nothing is modified, the changes are discarded, or the save
// succeeds.
TEST_F(FrameCommandTest, ClosingAModifiedWorkspaceAsksToSaveIt)
{
    using Answer = CQuillmereDoc::SaveChangesAnswer;
    struct Row
    {
        const char* name;
        bool modified;
        // Empty where no question is expected; nothing is queued then.
        std::optional<Answer> answer;
        bool pathGiven; // the Save Workspace dialog's answer
        bool closes;
        bool written;
    };
    const Row rows[] = {
        {"unmodified", false, std::nullopt, false, true, false},
        {"cancel", true, Answer::Cancel, false, false, false},
        {"no", true, Answer::No, false, true, false},
        {"yes", true, Answer::Yes, true, true, true},
        {"yes, dialog cancelled", true, Answer::Yes, false, false, false},
    };
    // Closing the window and File Exit ask the same.
    for (const bool byExit : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (byExit ? " (Exit)" : " (close)"));
            // Every combination gets a file of its own, so a file written by an earlier row cannot
            // be taken for this row's result.
            const std::string path = temp.Path(std::string(byExit ? "exit-" : "close-") + row.name + ".qmws");
            // An earlier row may have closed the window, and the same one is used throughout.
            frame->show();
            // Without a path, a Yes has to go through the Save Workspace dialog, where it can
            // still be cancelled.
            doc.SetWorkspacePath(nullptr);
            doc.SetModifiedFlag(row.modified);
            saveQuestions.clear();
            if (row.answer) saveAnswers.push_back(*row.answer);
            if (row.pathGiven) dialogs.saveAnswers.push_back(path);

            if (byExit) {
                // Exit reports true even when the window stays open, unlike close(), so the
                // outcome is read from the window's visibility below.
                EXPECT_TRUE(frame->ExecuteCommand(kCmdAppExit));
            } else {
                EXPECT_EQ(frame->close(), row.closes);
        }
        EXPECT_EQ(frame->isVisible(), !row.closes);
        EXPECT_EQ(saveQuestions.size(), row.modified ? 1u : 0u);
        if (row.modified) {
            EXPECT_EQ(saveQuestions[0], "Save changes to Untitled?");
        }
        EXPECT_EQ(Exists(path), row.written);
        // Only writing the file clears the flag. After a No the window closes with the document
        // still marked as modified.
        EXPECT_EQ(doc.IsModified(), row.modified && !row.written);
        // Drops whatever a row left unused, so that it cannot answer a question of the next row.
        saveAnswers.clear();
        dialogs.saveAnswers.clear();
        }
    }
}

TEST_F(FrameCommandTest, OpeningOverAModifiedWorkspaceAsksFirst)
{
    ASSERT_NE(page->CreateNewLayer("Old", LayerSize{1, 1}), nullptr);
    const std::string path = temp.Path("other.qmws");
    dialogs.saveAnswers.push_back(path);
    // The file now holds the layer Old alone; Unsaved exists only in memory, which tells the two
    // states apart below.
    ASSERT_TRUE(frame->ExecuteCommand(kCmdFileSaveAs));
    ASSERT_NE(page->CreateNewLayer("Unsaved", LayerSize{1, 1}), nullptr);
    ASSERT_TRUE(doc.IsModified());

    saveAnswers.push_back(CQuillmereDoc::SaveChangesAnswer::Cancel);
    EXPECT_FALSE(frame->OpenWorkspace(QString::fromStdString(path)));
    EXPECT_EQ(LayerNames(), (std::vector<std::string>{"Old", "Unsaved"}));
    EXPECT_EQ(saveQuestions, std::vector<std::string>{"Save changes to other?"});

    saveAnswers.push_back(CQuillmereDoc::SaveChangesAnswer::No);
    // The file is the one already open, yet it is read again and replaces the workspace, so
    // Unsaved is gone.
    EXPECT_TRUE(frame->OpenWorkspace(QString::fromStdString(path)));
    EXPECT_EQ(LayerNames(), std::vector<std::string>{"Old"});
}

TEST_F(FrameCommandTest, AWorkspaceOnTheCommandLineIsOpened)
{
    ASSERT_NE(page->CreateNewLayer("Ground", LayerSize{1, 1}), nullptr);
    const std::string path = temp.Path("level1.qmws");
    ASSERT_TRUE(doc.SaveWorkspace(path.c_str()));
    messages.QueueAnswer(true);
    ASSERT_TRUE(frame->ExecuteCommand(kCmdReset));

    // A damaged workspace, as someone might open from the desktop: not one at all, and a real one
    // cut short inside its header.
    const std::string garbage = temp.WriteFile("garbage.qmws", "not a workspace at all");
    QFile whole(QString::fromStdString(path));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const std::string cut = temp.WriteFile("cut.qmws", whole.read(6).toStdString());

    struct Row
    {
        QStringList arguments;
        bool result;
        std::vector<std::string> layers;
        bool message;
        const char* title;
    };
    const Row rows[] = {
        {{"quillmere"}, true, {}, false, "Untitled"},
        {{"quillmere", "-style", QString::fromStdString(path)}, true, {"Ground"}, false, "level1"},
        {{"quillmere", QString::fromStdString(temp.Path("missing.qmws"))}, false, {}, true, "Untitled"},
        {{"quillmere", QString::fromStdString(garbage)}, false, {}, true, "Untitled"},
        {{"quillmere", QString::fromStdString(cut)}, false, {}, true, "Untitled"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments.join(' ').toStdString());
        // Each row starts on an empty workspace; this also removes the Fresh layer added at the
        // end of the row before.
        doc.OnNewDocument();
        messages.Clear();
        EXPECT_EQ(frame->ProcessShellCommand(row.arguments), row.result);
        EXPECT_EQ(LayerNames(), row.layers);
        EXPECT_EQ(messages.Count(), row.message ? 1u : 0u);
        // Whatever happened, the editor is there on a workspace ready for work.
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(doc.GetTitle(), row.title);
        EXPECT_FALSE(doc.IsModified());
        // Comes last because adding a layer changes the layer list and marks the document as
        // modified, both of which are checked above.
        EXPECT_NE(page->CreateNewLayer("Fresh", LayerSize{1, 1}), nullptr);
    }
}

TEST_F(FrameCommandTest, DroppedWorkspacesAreOpened)
{
    ASSERT_NE(page->CreateNewLayer("Dropped", LayerSize{1, 1}), nullptr);
    const std::string path = temp.Path("drop.qmws");
    ASSERT_TRUE(doc.SaveWorkspace(path.c_str()));
    // A copy under an upper-case name: the extension must be recognised in either case, and the
    // title must come from the file's name, so "UPPER".
    const std::string upper = temp.Path("UPPER.QMWS");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(path), QString::fromStdString(upper)));
    const std::string text = temp.WriteFile("notes.txt", "not a workspace");

    struct Row
    {
        std::string file;
        bool accepted;
        const char* title;
    };
    const Row rows[] = {
        {text, false, "Untitled"},
        {path, true, "drop"},
        {upper, true, "UPPER"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        doc.OnNewDocument();
        // The events hold only a pointer to this data, so it has to outlive both of them.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(row.file))});
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame.get(), &enter);
        EXPECT_EQ(enter.isAccepted(), row.accepted);
        // A drop is sent only after an accepted enter, as a window system would do it.
        if (row.accepted) {
            QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(frame.get(), &drop);
            // Lets anything the drop has put off run before the title and the layers are checked.
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(doc.GetTitle(), row.title);
        EXPECT_EQ(LayerNames().empty(), !row.accepted);
    }
}

// Counts the notices of each kind and ignores the number it is given, which is enough for a test
// with a single watch.
class CountingListener : public CFileWatchListener
{
public:
    void OnFileChanged(int32_t) override { ++changed; }
    void OnFileMissing(int32_t) override { ++missing; }
    int changed = 0;
    int missing = 0;
};

TEST_F(FrameCommandTest, ActivationNotByAClickChecksTheWatchedPictures)
{
    // The content need not be a picture, as the test changes nothing but the file's times.
    const std::string picture = temp.WriteFile("tiles.pcx", "pixels");
    CountingListener listener;
    const int32_t watch = watchList.AddWatch(picture.c_str(), 0, &listener);
    ASSERT_NE(watch, -1);
    // Sets the access and modification times to a given second, so a change does not depend on the
    // clock or on how finely the file system stores times.
    auto touch = [&](int seconds) {
        struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, picture.c_str(), times, 0), 0);
    };

    struct Row
    {
        bool byClick;
        int changed;
    };
    // The file is touched before both activations. The one by a click must leave that unnoticed;
    // the next one reports a single change, although the file was touched twice by then.
    const Row rows[] = {{true, 0}, {false, 1}};
    // Raised before each use, so the three touches set three different times, 1000001 to 1000003.
    int second = 1000000;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.byClick);
        listener.changed = 0;
        touch(++second);
        frame->OnActivate(row.byClick);
        EXPECT_EQ(listener.changed, row.changed);
    }

    // The window system's activation, with no button down, checks as well.
    listener.changed = 0;
    touch(++second);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(frame.get(), &activate);
    EXPECT_EQ(listener.changed, 1);
    // The listener is a local object that was registered by its address, so the watch has to end
    // before the test does.
    EXPECT_TRUE(watchList.RemoveWatch(watch));
}

TEST_F(FrameCommandTest, TheDisplayIsBoundOnFirstActivationOrTheFailureIsSaid)
{
    EXPECT_EQ(display.getWindow(), static_cast<sdm_cHostWindow*>(frame->View()));
    EXPECT_EQ(frame->TabView(), frame->View());
    EXPECT_EQ(messages.Count(), 0u);

    doc.OnNewDocument();
    // Destroying the window releases the display, so the next window has to bind it anew and can
    // run into the failure set up below.
    frame.reset();
    EXPECT_EQ(display.getWindow(), nullptr);

    // The failure is armed only while the window is made. Resetting it before the first ASSERT
    // makes sure that a failed check cannot leave it armed for later tests.
    sdm_cTestSeams::Fail(sdm_eSeam::CreateDevice);
    MakeFrame();
    sdm_cTestSeams::Reset();
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text, "ERROR : Can't initialize DirectX.");
    // Editing goes on: the Maps page and its menu are there.
    EXPECT_EQ(frame->CurrentMenuId(), 130);
}

TEST_F(FrameCommandTest, ARecentFileThatCannotBeOpenedLeavesTheList)
{
    ASSERT_NE(page->CreateNewLayer("Kept", LayerSize{1, 1}), nullptr);
    const std::string good = temp.Path("good.qmws");
    ASSERT_TRUE(doc.SaveWorkspace(good.c_str()));
    const std::string gone = temp.Path("gone.qmws");
    // The file does not exist. The newest entry comes first, so the list now reads gone.qmws,
    // good.qmws, the latter having been added by the save.
    recent->Add(QString::fromStdString(gone));
    ASSERT_EQ(recent->Count(), 2);

    // Handled, and therefore true, although the file could not be opened; the failure shows in the
    // message, which must name the path.
    EXPECT_TRUE(frame->ExecuteCommand(kCmdRecentFile1)); // gone.qmws
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_NE(messages.Last().text.find(gone), std::string::npos);
    EXPECT_EQ(recent->Count(), 1);
    EXPECT_EQ(recent->At(0).toStdString(), good);
    EXPECT_EQ(LayerNames(), std::vector<std::string>{"Kept"}); // the workspace is untouched

    // Empties the workspace, so the layer Kept found below can only have come from the file. With
    // gone.qmws removed, good.qmws has moved up to the first entry and the same command opens it.
    doc.OnNewDocument();
    EXPECT_TRUE(frame->ExecuteCommand(kCmdRecentFile1)); // good.qmws
    EXPECT_EQ(LayerNames(), std::vector<std::string>{"Kept"});
    EXPECT_EQ(doc.GetTitle(), "good");
}

TEST_F(FrameCommandTest, RecentFilesSurviveTheProgram)
{
    ASSERT_NE(page->CreateNewLayer("Ground", LayerSize{1, 1}), nullptr);
    const std::string path = temp.Path("kept.qmws");
    ASSERT_TRUE(doc.SaveWorkspace(path.c_str()));

    // A second settings object on the same file, with a second list built on it, stands for the
    // next start of the program: the entry can reach it only through the settings.
    QSettings reread(settings->fileName(), QSettings::IniFormat);
    CRecentFileList later(&reread);
    ASSERT_EQ(later.Count(), 1);
    EXPECT_EQ(later.At(0).toStdString(), path);
}

} // namespace
