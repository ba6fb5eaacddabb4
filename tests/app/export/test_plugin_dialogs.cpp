/*
 * Drives the plugin list, information and wait dialogs and the Export command with plugin
 * libraries from directories the build names. Nobody sits at the dialogs: ScopedDialogAnswers
 * swaps the modal dialog runner for a function that reads, accepts or cancels each one, while save
 * dialogs and messages are answered and recorded by the fixture's dialogs and messages.
 * ExportCommandTest adds a Plugins folder of links in the temporary directory, so a test decides
 * exactly which libraries the command finds. One command then passes through the plugin list, the
 * save dialog and the wait for the plugin's process, and the tests check the file or the messages
 * it leaves.
 */
#include "tests/app/editor_fixture.h"

#include "app/shell/command_ids.h"
#include "app/shell/modal_dialog_runner.h"
#include "app/export/plugin_info_dialog.h"
#include "app/export/plugin_list_dialog.h"
#include "app/export/plugin_wait_dialog.h"
#include "app/shell/process_objects.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/tile_map.h"
#include "plugins/plugin_child.h"
#include "plugins/plugin_loader.h"

#include <QListWidget>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#ifdef QM_TEST_PLUGIN_DIR
namespace {

// Has to end in a slash, because the tests append file names to it directly.
const std::string kPluginDir = QM_TEST_PLUGIN_DIR;

QStringList Lines(const QListWidget& list)
{
    QStringList lines;
    for (int i = 0; i < list.count(); ++i) lines << list.item(i)->text();
    return lines;
}

// Answers every dialog with the function given, and puts the modal loop back afterwards.
class ScopedDialogAnswers
{
public:
    explicit ScopedDialogAnswers(ModalDialogRunner runner) : m_previous(SetModalDialogRunner(std::move(runner))) {}
    // Runs also when a failed ASSERT leaves the test early, so a runner that refers to the test's
    // locals does not stay installed. Such locals have to be declared before this object, so that
    // they outlive it.
    ~ScopedDialogAnswers() { SetModalDialogRunner(std::move(m_previous)); }

private:
    ModalDialogRunner m_previous;
};

using PluginDialogsTest = EditorFixture;

TEST_F(PluginDialogsTest, TheListShowsTheExportersFoundAndSaysWhyOthersCannotBeLoaded)
{
    CPluginListDialog dialog(CPluginListDialog::kKindExporters, nullptr, kPluginDir);
    EXPECT_EQ(dialog.windowTitle(), "Plugin List");
    // The directory's own libraries in name order, then those of the folders inside it; type 1 and
    // libraries that cannot be loaded are left out.
    EXPECT_EQ(Lines(*dialog.List()), QStringList({"failing_export.so", "null_exporter.so", "version_0xff.so",
                                                  "version_256.so", "version_minus_1.so", "host_reader.so"}));
    // The first line is selected from the start, so OK has a file to return without a click.
    EXPECT_EQ(dialog.List()->currentRow(), 0);
    std::vector<std::string> texts;
    for (const UserMessage& message : messages.Messages()) texts.push_back(message.text);
    // Each refused library gives one message, in the order of the file names. Together with the
    // list above this fixes the version limit: version_256.so is offered and version_257.so is
    // refused.
    EXPECT_EQ(texts, std::vector<std::string>({
                         "ERROR : Can't find ''GetPluginDescriptor'' function in plugin file :\n\n" + kPluginDir + "no_entry.so",
                         "ERROR : Can't load DLL : " + kPluginDir + "not_a_library.so",
                         "ERROR : Plugin returned NULL descriptor",
                         "ERROR : Plugin version is more recent than the application ! Please update. : \n\n" +
                             kPluginDir + "version_257.so",
                     }));
    // Filling the list reads the libraries' descriptors, yet no plugin stays loaded in the editor.
    EXPECT_FALSE(IsPluginLoaded());

    CPluginListDialog none(0, nullptr, kPluginDir); // a kind mask without exporters
    EXPECT_EQ(none.List()->count(), 0);
}

TEST_F(PluginDialogsTest, InformationShowsTheSelectedLibraryWithoutClosingTheList)
{
    CPluginListDialog list(CPluginListDialog::kKindExporters, nullptr, kPluginDir);
    std::vector<QStringList> shown;
    ScopedDialogAnswers answers([&shown](QDialog& dialog) {
        auto* info = qobject_cast<CPluginInfoDialog*>(&dialog);
        if (!info) return false;
        // The order matters to the checks below: 0 title, 1 path, 2 name, 3 type, 4 version.
        shown.push_back({info->windowTitle(), info->BoxText(CPluginInfoDialog::kIdFileName),
                         info->BoxText(CPluginInfoDialog::kIdName), info->BoxText(CPluginInfoDialog::kIdType),
                         info->BoxText(CPluginInfoDialog::kIdVersion)});
        return true;
    });
    // Counted from 0 in the order the first test checks: row 2 is version_0xff.so, row 4
    // version_minus_1.so and row 5 host_reader.so.
    list.List()->setCurrentRow(2);
    list.ShowInformation();
    // A double click on a line shows that line, and the list stays open.
    list.show();
    QListWidgetItem* reader = list.List()->item(5);
    list.List()->setCurrentItem(reader);
    // The signal is emitted by hand in place of a real double click, so the line is made current
    // first, as a click would do.
    emit list.List()->itemDoubleClicked(reader);
    EXPECT_TRUE(list.isVisible());
    list.List()->setCurrentRow(4);
    list.ShowInformation();

    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], QStringList({"Plugin informations", QString::fromStdString(kPluginDir + "version_0xff.so"),
                                     "version_0xff", "Exporter", "0xFF"}));
    // A library found in a folder inside the plugin directory is read from there.
    EXPECT_EQ(shown[1], QStringList({"Plugin informations", QString::fromStdString(kPluginDir + "readers/host_reader.so"),
                                     "Host reader", "Exporter", "0x100"}));
    // Version -1 is shown as its unsigned 32-bit pattern. The list still offers this library
    // although it refuses 257, so the limit is not applied to that unsigned value.
    EXPECT_EQ(shown[2][4], "0xFFFFFFFF");

    // Row -1 takes the current line away, so ShowInformation has no library to read and opens no
    // dialog: the count stays at three.
    list.List()->setCurrentRow(-1);
    list.ShowInformation(); // no line: nothing
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_EQ(CPluginInfoDialog::TypeText(1), "");
}

TEST_F(PluginDialogsTest, OkKeepsTheChosenFileAndCancelEmptiesIt)
{
    CPluginListDialog list(CPluginListDialog::kKindExporters, nullptr, kPluginDir);
    list.List()->setCurrentRow(5);
    list.accept();
    EXPECT_EQ(list.SelectedFileName(), "host_reader.so");
    EXPECT_EQ(list.SelectedPath(), kPluginDir + "readers/host_reader.so");
    // Rejecting the same dialog after it was accepted drops the earlier choice. With no file name
    // left, SelectedPath is the bare directory, the kind of path that the test with an empty
    // plugin directory finds in its error message.
    list.reject();
    EXPECT_EQ(list.SelectedFileName(), "");
    EXPECT_EQ(list.SelectedPath(), kPluginDir);
}

// The editor started from a folder whose Plugins/ holds one exporter in a folder of its own.
class ExportCommandTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        namespace fs = std::filesystem;
        fs::create_directories(temp.Path("bin/Plugins/readers"));
        // The link has a name of its own, so the tests look for reader.so in the list although the
        // library behind it is host_reader.so.
        fs::create_symlink(kPluginDir + "readers/host_reader.so", temp.Path("bin/Plugins/readers/reader.so"));
        // The directory is passed with its closing slash; the export looks for Plugins/ below it.
        objects.SetDirectories(CStringBuf((temp.Path("bin") + "/").c_str()));
    }

    // Answers the plugin list by choosing the line called fileName (none: Cancel), and runs the wait
    // for the plugin hidden, calling betweenLooks between two looks at the plugin's process.
    ModalDialogRunner Choose(const QString& fileName, std::function<void(CPluginWaitDialog&)> betweenLooks = {})
    {
        // The name and the callback are captured by value because the runner is called long after
        // Choose has returned. It also holds the fixture, where it leaves what the list showed.
        return [this, fileName, betweenLooks](QDialog& dialog) {
            // One runner serves both dialogs of an export: the list comes first, and the wait
            // follows once a file has been chosen.
            if (auto* wait = qobject_cast<CPluginWaitDialog*>(&dialog))
                return wait->RunHidden([wait, betweenLooks] {
                    if (betweenLooks) betweenLooks(*wait);
                });
            auto* list = qobject_cast<CPluginListDialog*>(&dialog);
            if (!list) return false;
            // Stored before the cancel check, so a test can see what was offered even when it
            // chooses nothing.
            listed = Lines(*list->List());
            if (fileName.isEmpty()) return false;
            const QList<QListWidgetItem*> found = list->List()->findItems(fileName, Qt::MatchExactly);
            // A name that is not in the list leaves the selection alone and the dialog is still
            // accepted. Choose("anything") on an empty list thus confirms with no file chosen.
            if (!found.isEmpty()) list->List()->setCurrentItem(found.front());
            list->accept();
            return true;
        };
    }

    CProcessObjects objects;
    QStringList listed;
};

TEST_F(ExportCommandTest, ExportRunsTheChosenPluginOnTheWorkspace)
{
    ASSERT_NE(page->CreateNewLayer("Ground", LayerSize{4, 3}), nullptr);
    ScopedDialogAnswers answers(Choose("reader.so"));
    dialogs.saveAnswers = {temp.Path("seen.txt")};
    EXPECT_TRUE(frame->ExecuteCommand(kCmdExport));

    EXPECT_EQ(listed, QStringList({"reader.so"}));
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].initialName, "*.txt");
    std::ifstream in(temp.Path("seen.txt"));
    std::stringstream seen;
    seen << in.rdbuf();
    // The layer was made 4 wide and 3 high, so its line in the written file shows that the plugin
    // read the editor's own workspace.
    EXPECT_NE(seen.str().find("layer 0 Ground 4x3"), std::string::npos) << seen.str();
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_FALSE(IsPluginLoaded());
}

TEST_F(ExportCommandTest, CancellingTheListOrTheSaveDialogDoesNothing)
{
    {
        ScopedDialogAnswers answers(Choose(QString()));
        EXPECT_TRUE(frame->ExecuteCommand(kCmdExport));
    }
    {
        ScopedDialogAnswers answers(Choose("reader.so"));
        EXPECT_TRUE(frame->ExecuteCommand(kCmdExport)); // the save dialog cancels: no answer queued
    }
    // Counted over both blocks: the cancelled list asked for no file, and only the second run
    // reached the save dialog.
    EXPECT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(ExportCommandTest, AnEmptyPluginDirectoryTriesTheDirectoryItselfAndSaysItCannotExport)
{
    // Only the inner folder goes; Plugins itself stays, empty. The list is then accepted without a
    // file, so the path to load is the directory alone, and the failed load is followed by the
    // export's own message.
    std::filesystem::remove_all(temp.Path("bin/Plugins/readers"));
    ScopedDialogAnswers answers(Choose("anything"));
    EXPECT_TRUE(frame->ExecuteCommand(kCmdExport));
    EXPECT_TRUE(listed.isEmpty());
    ASSERT_EQ(messages.Count(), 2u);
    EXPECT_EQ(messages.Messages()[0].text, "ERROR : Can't load DLL : " + temp.Path("bin") + "/Plugins/");
    EXPECT_EQ(messages.Messages()[1].text, "ERROR : Can't export data");
}

#ifdef QM_HOSTILE_PLUGIN_DIR
const std::string kHostileDir = QM_HOSTILE_PLUGIN_DIR;

TEST_F(PluginDialogsTest, TheListSurvivesLibrariesThatThrowCrashOrHangWhileRead)
{
    // A library that hangs while it is read holds the list up until this limit. The setting is not
    // part of the dialog, so it is changed before the constructor reads the directory and set back
    // right after it.
    SetPluginProbeTimeout(std::chrono::seconds(2));
    CPluginListDialog dialog(CPluginListDialog::kKindExporters, nullptr, kHostileDir);
    SetPluginProbeTimeout(std::chrono::seconds(5));
    // These answered while they were read, so they are offered; the next test exports with each of
    // these eight. The seven named below failed during the reading and give one load error each.
    EXPECT_EQ(Lines(*dialog.List()), QStringList({"abort_export.so", "exit_export.so", "hang_export.so",
                                                  "null_write_export.so", "throw_create.so", "throw_export.so",
                                                  "throw_extension.so", "throw_filter.so"}));
    std::vector<std::string> texts;
    for (const UserMessage& message : messages.Messages()) texts.push_back(message.text);
    std::vector<std::string> expected;
    for (const char* library : {"abort_constructor.so", "hang_name.so", "null_write_constructor.so", "throw_entry.so",
                                "throw_name.so", "throw_type.so", "throw_version.so"})
        expected.push_back("ERROR : Can't load DLL : " + kHostileDir + library);
    EXPECT_EQ(texts, expected);
}

// The editor with unsaved work exports with one hostile plugin after the other: each export fails
// with the export's message, and the editor, its workspace and its unsaved state are still there.
TEST_F(ExportCommandTest, APluginThatThrowsCrashesExitsOrHangsLosesNothing)
{
    ASSERT_NE(page->CreateNewLayer("Ground", LayerSize{4, 3}), nullptr);
    // Without unsaved changes at the start, the IsModified check after each export would prove
    // nothing.
    ASSERT_TRUE(doc.IsModified());
    const std::string log = temp.Path("log");
    // Set before any export, so that the plugin's process inherits it; the log then tells the test
    // how far the plugin has got.
    setenv("QM_TEST_PLUGIN_LOG", log.c_str(), 1);
    const struct
    {
        const char* library;
        bool cancel; // the user cancels the wait once the plugin is exporting
    } cases[] = {{"throw_create.so", false},     {"throw_extension.so", false}, {"throw_filter.so", false},
                 {"throw_export.so", false},     {"null_write_export.so", false}, {"abort_export.so", false},
                 {"exit_export.so", false},      {"hang_export.so", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        // Rebuilt in each round so that the list holds just the library under test; the first
        // round also clears away the readers folder from SetUp.
        std::filesystem::remove_all(temp.Path("bin/Plugins"));
        std::filesystem::create_directories(temp.Path("bin/Plugins"));
        std::filesystem::create_symlink(kHostileDir + c.library, temp.Path("bin/Plugins/") + c.library);
        // An "export " entry left by the plugin before would make the cancel below fire too early.
        std::filesystem::remove(log);
        messages.Clear();
        const std::string target = temp.Path("out.xyz");
        dialogs.saveAnswers = {target};
        bool cancelled = false;
        ScopedDialogAnswers answers(Choose(c.library, [&](CPluginWaitDialog& wait) {
            // Called again and again during the wait. It returns until the log shows that the
            // export has begun, so that Cancel hits a plugin at work and not one that is still
            // starting. Only hang_export.so is cancelled; the others have to end the wait by
            // themselves.
            if (!c.cancel || ReadWholeFile(log).find("export ") == std::string::npos) return;
            cancelled = true;
            wait.CancelButton()->click();
        }));
        EXPECT_TRUE(frame->ExecuteCommand(kCmdExport));

        EXPECT_EQ(listed, QStringList({c.library}));
        EXPECT_EQ(cancelled, c.cancel);
        ASSERT_EQ(messages.Count(), 1u);
        EXPECT_EQ(messages.Last().text, "ERROR : Can't export data");
        EXPECT_EQ(ReadWholeFile(target), "");
        EXPECT_TRUE(doc.IsModified());
        // Has to hold before layer 0 is read below.
        ASSERT_EQ(GetMapLayerCount(), 1);
        EXPECT_STREQ(GetMapLayer(0)->GetName(), "Ground");
    }
    // The variable belongs to the whole test process, and later tests would pass it on to their
    // plugins.
    unsetenv("QM_TEST_PLUGIN_LOG");
    EXPECT_TRUE(frame->isVisible());
}
#endif

// The wait dialog closes, accepted, by itself once the plugin's process has answered, whether it
// runs shown (its timer looks) or hidden; Cancel rejects it.
TEST(PluginWaitDialogTest, ClosesWhenThePluginsProcessIsReadyAndCancelRejects)
{
    // Runs in the plugin's process and answers after 100 * 1000 microseconds, a tenth of a second,
    // so that the dialog first finds it not ready and has something to wait for.
    const auto answerLater = [](CPluginChannel& parent) {
        ::usleep(100 * 1000);
        parent.Send({"result", "1"});
    };
    {
        CPluginChild child;
        ASSERT_TRUE(child.Start(answerLater));
        CPluginWaitDialog dialog(child);
        EXPECT_EQ(dialog.windowTitle(), "Export");
        dialog.show();
        // 20000 milliseconds is the upper limit; the wait ends as soon as the dialog has closed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 20000));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    {
        CPluginChild child;
        ASSERT_TRUE(child.Start(answerLater));
        CPluginWaitDialog dialog(child);
        int looks = 0;
        EXPECT_TRUE(dialog.RunHidden([&looks] { ++looks; }));
        EXPECT_GT(looks, 0);
        PluginRecord record;
        // The dialog only notices that an answer is there; the record is still in the child for
        // the caller to take.
        EXPECT_TRUE(child.TakeRecord(record));
    }
    {
        CPluginChild child;
        ASSERT_TRUE(child.Start([](CPluginChannel&) {
            // Never answers and never returns, so only Cancel can end this wait.
            for (;;) ::pause();
        }));
        CPluginWaitDialog dialog(child);
        int looks = 0;
        EXPECT_FALSE(dialog.RunHidden([&] {
            if (++looks == 3) dialog.CancelButton()->click();
        }));
        // The click comes in the third look and no fourth follows, so RunHidden stops at once when
        // the dialog is rejected.
        EXPECT_EQ(looks, 3);
        EXPECT_FALSE(child.HasEnded()); // stopping it is the caller's part
    }
}

} // namespace
#endif

namespace {

// The Tiled exporter writes files beside the chosen one; those that are there already are listed in
// a question before the export replaces any of them: No leaves every file as it was.
TEST_F(ExportCommandTest, FilesReplacedBesideTheChosenOneAreAskedAbout)
{
    std::filesystem::create_symlink(std::string(QM_BINARY_DIR) + "/app/Plugins/tmx.so", temp.Path("bin/Plugins/tmx.so"));
    ASSERT_TRUE(page->ImportTiles(TestDataPath("tiles/tiles128.pcx").c_str()));
    ASSERT_NE(page->CreateNewLayer("Ground", LayerSize{2, 2}), nullptr);
    CTileMap* world = page->CreateNewMap("World");
    ASSERT_NE(world, nullptr);
    world->GetField(0)->AddEntry(true, 0, 0, "Ground");
    // The second map makes the export write a second file, named after the chosen one with the
    // map's name added: level.tmx gives level-Cave.tmx.
    ASSERT_NE(page->CreateNewMap("Cave"), nullptr);
    const std::string chosen = temp.Path("out/level.tmx");
    const std::string beside = temp.Path("out/level-Cave.tmx");
    std::filesystem::create_directories(temp.Path("out"));
    // The text serves as a marker: as long as it can be read back, the file has not been replaced.
    temp.WriteFile("out/level-Cave.tmx", "an older export");
    struct Case
    {
        bool answer;
        bool written;
    };
    // No has to come first: it expects the chosen file to be absent and the marker to be intact,
    // and the Yes round ends both.
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.answer ? "Yes" : "No");
        messages.Clear();
        messages.QueueAnswer(c.answer);
        ScopedDialogAnswers answers(Choose("tmx.so"));
        dialogs.saveAnswers = {chosen};
        EXPECT_TRUE(frame->ExecuteCommand(kCmdExport));
        ASSERT_GE(messages.Count(), 1u);
        EXPECT_TRUE(messages.Messages()[0].IsQuestion());
        // Only the neighbouring file is listed; the chosen one is not part of this question.
        EXPECT_EQ(messages.Messages()[0].text, "The export also replaces:\n" + beside + "\nReplace them?");
        EXPECT_EQ(messages.Count(), 1u) << "nothing failed";
        // No holds back the chosen file too, although it was not there before and nothing would
        // have been lost by writing it.
        EXPECT_EQ(std::filesystem::exists(chosen), c.written);
        EXPECT_EQ(ReadWholeFile(beside) == "an older export", !c.written);
    }
}

} // namespace
