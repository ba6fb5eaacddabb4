/*
 * Tests the Qt side of the shell's services: file dialogs, the busy cursor, the save question and
 * the recent file list. The dialog and the message box are built but never shown, so their
 * properties can be read without a user. The cursor test installs process-wide hooks and removes
 * them again before it ends. The recent file tests work on an INI file in a temporary directory,
 * so they leave the user's settings alone.
 */
#include "app/shell/qt_file_dialog_service.h"
#include "app/shell/qt_wait_cursor.h"
#include "app/shell/recent_file_list.h"
#include "app/shell/save_changes_box.h"
#include "foundation/wait_cursor.h"
#include "tests/support/temp_dir_helpers.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

// BuildDialog is compared field by field with the request. The kind decides the modes: Save
// accepts a file that does not exist yet, OpenOne takes one existing file and OpenMany several.
// The third string of a request picks the filter shown first, so "*" selects All Files (*)
// although it stands second.
TEST(QtFileDialogTest, DialogsShowTheRequestedTitleFiltersAndMode)
{
    using Kind = CQtFileDialogService::Kind;
    struct Row
    {
        Kind kind;
        FileDialogRequest request;
        QFileDialog::AcceptMode accept;
        QFileDialog::FileMode mode;
        QString selectedFilter;
    };
    const Row rows[] = {
        {Kind::Save,
         {"Save Workspace", "Quillmere Workspaces (*.qmws);;All Files (*)", "*.qmws", "qmws"},
         QFileDialog::AcceptSave, QFileDialog::AnyFile, "Quillmere Workspaces (*.qmws)"},
        {Kind::OpenOne,
         {"Open", "Quillmere Workspaces (*.qmws);;All Files (*)", "", "qmws"},
         QFileDialog::AcceptOpen, QFileDialog::ExistingFile, "Quillmere Workspaces (*.qmws)"},
        {Kind::OpenMany,
         {"Select picture file(s).", "Pictures (*.pcx);;All Files (*)", "*", ""},
         QFileDialog::AcceptOpen, QFileDialog::ExistingFiles, "All Files (*)"},
    };
    CQtFileDialogService service;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request.title);
        std::unique_ptr<QFileDialog> dialog = service.BuildDialog(row.request, row.kind);
        EXPECT_EQ(dialog->windowTitle().toStdString(), row.request.title);
        EXPECT_EQ(dialog->nameFilters().join(";;").toStdString(), row.request.filter);
        EXPECT_EQ(dialog->acceptMode(), row.accept);
        EXPECT_EQ(dialog->fileMode(), row.mode);
        EXPECT_EQ(dialog->defaultSuffix().toStdString(), row.request.defaultSuffix);
        EXPECT_EQ(dialog->selectedNameFilter(), row.selectedFilter);
        EXPECT_FALSE(dialog->isVisible());
    }
}

// Nested scopes must balance: the end of the inner scope may not take away the busy cursor of the
// outer one.
TEST(QtWaitCursorTest, EachScopeShowsTheBusyCursorUntilItEnds)
{
    InstallQtWaitCursorHooks();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        CWaitCursor outer;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            CWaitCursor inner;
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // With the hooks removed, a scope leaves the Qt cursor alone. The removal also keeps later
    // tests from changing it.
    RemoveQtWaitCursorHooks();
    {
        CWaitCursor silent;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// Yes is the default button, and Escape means Cancel, so dismissing the box neither saves nor
// discards anything.
TEST(SaveChangesBoxTest, OffersYesNoAndCancelUnderTheProgramsCaption)
{
    std::unique_ptr<QMessageBox> box = BuildSaveChangesBox(nullptr, "Save changes to level1?");
    EXPECT_EQ(box->windowTitle(), "Quillmere");
    EXPECT_EQ(box->text(), "Save changes to level1?");
    EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes));
    EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::Cancel));
    EXPECT_FALSE(box->isVisible());
}

class RecentFileListTest : public ::testing::Test
{
protected:
    QString SettingsFile() const { return QString::fromStdString(temp.Path("settings.ini")); }
    CTestTempDir temp;
};

// The steps build on each other, so their order matters. Adding a.qmws again moves it to the front
// instead of listing it twice.
TEST_F(RecentFileListTest, NewestFirstWithoutDuplicatesAndAtMostTen)
{
    QSettings settings(SettingsFile(), QSettings::IniFormat);
    CRecentFileList list(&settings);
    struct Step
    {
        const char* add;
        QStringList expected;
    };
    const Step steps[] = {
        {"/w/a.qmws", {"/w/a.qmws"}},
        {"/w/b.qmws", {"/w/b.qmws", "/w/a.qmws"}},
        {"/w/a.qmws", {"/w/a.qmws", "/w/b.qmws"}},
        {"", {"/w/a.qmws", "/w/b.qmws"}},
        {"/w/A.qmws", {"/w/A.qmws", "/w/a.qmws", "/w/b.qmws"}}, // names are case-sensitive here
    };
    for (const Step& step : steps) {
        list.Add(step.add);
        EXPECT_EQ(list.Entries(), step.expected) << step.add;
    }
    // Twelve more names overflow the limit of ten. The newest, f11, is at 0 and f2 at 9, while f0,
    // f1 and the earlier entries have dropped out. Index 10 is past the end and gives an empty
    // text.
    for (int i = 0; i < 12; ++i) list.Add(QStringLiteral("/w/f%1.qmws").arg(i));
    ASSERT_EQ(list.Count(), 10);
    EXPECT_EQ(list.At(0), "/w/f11.qmws");
    EXPECT_EQ(list.At(9), "/w/f2.qmws");
    EXPECT_EQ(list.At(10), "");
}

// Writes the list through one settings object and reads it through another. Three adds give three,
// two, one; removing index 1 takes out two, so File1 is three.qmws and File2 is one.qmws.
TEST_F(RecentFileListTest, TheListIsKeptInTheSettings)
{
    {
        QSettings settings(SettingsFile(), QSettings::IniFormat);
        CRecentFileList list(&settings);
        list.Add("/w/one.qmws");
        list.Add("/w/two.qmws");
        list.Add("/w/three.qmws");
        list.Remove(1);
        list.Remove(7); // outside: nothing
    }
    QSettings settings(SettingsFile(), QSettings::IniFormat);
    EXPECT_EQ(settings.value("Recent File List/File1").toString(), "/w/three.qmws");
    EXPECT_EQ(settings.value("Recent File List/File2").toString(), "/w/one.qmws");
    // The numbered keys must shrink with the list, or a removed file would come back at the next
    // start.
    EXPECT_FALSE(settings.contains("Recent File List/File3"));
    CRecentFileList reread(&settings);
    EXPECT_EQ(reread.Entries(), (QStringList{"/w/three.qmws", "/w/one.qmws"}));
}

TEST_F(RecentFileListTest, MenuTextsNumberTheEntries)
{
    QSettings settings(SettingsFile(), QSettings::IniFormat);
    CRecentFileList list(&settings);
    // Added from f10 down to f1, so f1 is the newest. The next add takes index 0, moves f1 to
    // index 1 and f9 to index 9, and drops f10.
    for (int i = 10; i >= 1; --i) list.Add(QStringLiteral("/w/f%1.qmws").arg(i));
    list.Add("/w/Tom & Jerry.qmws");
    // Qt reads a single & as a mnemonic mark, so an ampersand in a file name is doubled to be
    // shown as itself.
    EXPECT_EQ(list.MenuText(0), "&1 /w/Tom && Jerry.qmws");
    EXPECT_EQ(list.MenuText(1), "&2 /w/f1.qmws");
    // The tenth entry takes 0 as its mnemonic, because 1 already belongs to the first.
    EXPECT_EQ(list.MenuText(9), "1&0 /w/f9.qmws");
    EXPECT_EQ(list.MenuText(10), "");
}

} // namespace
