/*
 * Tests the document's life cycle: naming, the modified flag, backups, saving, opening and the
 * question before changes are lost. DocTest joins a CQuillmereDoc to a CMapPageLogic and records
 * the document's change notices and save questions. Layers, tile sets and the edit history are
 * reached through globals, so each test starts from and returns to an emptied editor. Many tests
 * save a workspace, empty the editor and open the file again. Others write the file's bytes
 * themselves, to control exactly what is read and compare what is written back.
 */
#include "workspace/quillmere_doc.h"

#include "display/display_dx.h"
#include "display/offscreen_host_window.h"
#include "foundation/wait_cursor.h"
#include "history/workspace_history.h"
#include "mapeditor/map_layer.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_page_logic.h"
#include "mapeditor/tile_set.h"
#include "mapeditor/tile_set_registry.h"
#include "tests/support/service_scope_helpers.h"
#include "tests/support/temp_dir_helpers.h"
#include "tests/workspace/workspace_file_bytes.h"
#include "workspace/chunk_file.h"

#include <QDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The document over a headless Maps page, with messages recorded and file dialogs scripted.
class DocTest : public ::testing::Test, protected CTestServices
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.IsValid());
        // The shared history gets the flag of this test's document, which is how an edit made on
        // the page marks the document as modified.
        GetWorkspaceHistory().SetModifiedFlag(doc.ModifiedFlag());
        doc.SetChangeListener([this](CQuillmereDoc::Change change) { changes.push_back(change); });
        doc.SetSaveChangesPrompt([this](const std::string& question) {
            questions.push_back(question);
            // Read when the question is asked, so a test can change the answer between two calls.
            return answer;
        });
    }
    // Runs before the members are destroyed, so the global page state and history are cleared
    // while the page and the document still exist.
    void TearDown() override
    {
        page.ResetMapEditor();
        GetWorkspaceHistory().Reset();
    }

    // A workspace with one layer of the given name, saved at path; then the editor emptied.
    void WriteWorkspace(const std::string& path, const char* layer)
    {
        ASSERT_NE(page.CreateNewLayer(layer, LayerSize{2, 1}), nullptr);
        ASSERT_TRUE(doc.SaveWorkspace(path.c_str()));
        ASSERT_TRUE(doc.OnNewDocument());
    }

    CTestTempDir temp;
    CMapPageLogic page;
    // Declared after page because it holds a pointer to it, and so destroyed before it.
    CQuillmereDoc doc{&page};
    std::vector<CQuillmereDoc::Change> changes;
    std::vector<std::string> questions;
    CQuillmereDoc::SaveChangesAnswer answer = CQuillmereDoc::SaveChangesAnswer::Cancel;
};

// Only the last extension is cut: my.level.qmws gives my.level. A null path gives Untitled and no
// stored path. Each call reports exactly one Title change, which is why the record is cleared for
// every row.
TEST_F(DocTest, TheTitleIsTheFileNameWithoutDirectoryAndExtension)
{
    struct Row
    {
        const char* path;
        const char* title;
        const char* stored;
    };
    const Row rows[] = {
        {"/w/level1.qmws", "level1", "/w/level1.qmws"},
        {"/w/archive", "archive", "/w/archive"},
        {"/w/my.level.qmws", "my.level", "/w/my.level.qmws"},
        {"level2.qmws", "level2", "level2.qmws"},
        {"", "Untitled", nullptr},
        {nullptr, "Untitled", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path ? row.path : "(null)");
        changes.clear();
        doc.SetWorkspacePath(row.path);
        EXPECT_EQ(doc.GetTitle(), row.title);
        if (row.stored) {
            EXPECT_STREQ(doc.GetWorkspacePath(), row.stored);
        } else {
            EXPECT_EQ(doc.GetWorkspacePath(), nullptr);
        }
        EXPECT_EQ(changes, std::vector<CQuillmereDoc::Change>{CQuillmereDoc::Change::Title});
    }
}

// Three calls give two notices, because setting true a second time changes nothing.
TEST_F(DocTest, TheModifiedFlagIsHeardWhenItChanges)
{
    doc.SetModifiedFlag(true);
    doc.SetModifiedFlag(true);
    doc.SetModifiedFlag(false);
    EXPECT_EQ(changes, (std::vector<CQuillmereDoc::Change>{CQuillmereDoc::Change::Modified,
                                                            CQuillmereDoc::Change::Modified}));
    // An edit through the history marks the document.
    ASSERT_NE(page.CreateNewLayer("Ground", LayerSize{1, 1}), nullptr);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(DocTest, NewDocumentEmptiesTheMapsPage)
{
    ASSERT_NE(page.CreateNewLayer("Ground", LayerSize{1, 1}), nullptr);
    doc.SetWorkspacePath("/w/level1.qmws");
    // Succeeds on a modified document although the prompt here would answer Cancel, so asking
    // first is up to the caller.
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(GetMapLayerCount(), 0);
    EXPECT_EQ(doc.GetTitle(), "Untitled");
    EXPECT_EQ(doc.GetWorkspacePath(), nullptr);
    EXPECT_FALSE(doc.IsModified());
}

// Generation 0 uses the extension as it is; a later one replaces its last character with the
// number, so bak becomes ba1 and old becomes ol1. A given name replaces the file's own but stays
// in its directory, and a null extension means bak.
TEST(BackupNameTest, GenerationsDropTheLastCharacterForTheirNumber)
{
    struct Row
    {
        const char* path;
        const char* name;
        const char* extension;
        int generation;
        const char* expected;
    };
    const Row rows[] = {
        {"/w/level1.qmws", nullptr, "bak", 0, "/w/level1.bak"},
        {"/w/level1.qmws", nullptr, "bak", 1, "/w/level1.ba1"},
        {"/w/level1.qmws", nullptr, "bak", 2, "/w/level1.ba2"},
        {"/w/archive", nullptr, "bak", 2, "/w/archive.ba2"},
        {"/w/level1.qmws", "copy", "old", 1, "/w/copy.ol1"},
        {"/w/level1.qmws", nullptr, nullptr, 0, "/w/level1.bak"},
        {"level1.qmws", nullptr, "bak", 1, "level1.ba1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(CQuillmereDoc::BackupPath(row.path, row.name, row.extension, row.generation), row.expected);
    }
    EXPECT_EQ(CQuillmereDoc::BackupPath(nullptr, nullptr, "bak", 0), "");
}

TEST(MakeBackupTest, RotatesThreeGenerationsAndDropsTheOldest)
{
    CTestTempDir temp;
    const std::string path = temp.Path("level1.qmws");
    // A null path is a failure, while a file that does not exist yet counts as success, so a first
    // save is not held up.
    EXPECT_FALSE(CQuillmereDoc::MakeBackup(nullptr, nullptr, "bak", 3));
    // Nothing to back up yet.
    EXPECT_TRUE(CQuillmereDoc::MakeBackup(path.c_str(), nullptr, "bak", 3));
    EXPECT_EQ(ReadWholeFile(temp.Path("level1.bak")), "");

    // Big enough to take several copy blocks.
    std::vector<std::string> versions;
    // The versions differ in length and in digit, from 2501 times 1 to 2505 times 5, so a
    // generation with the wrong or incomplete content is noticed.
    for (int i = 1; i <= 5; ++i) versions.push_back(std::string(2500 + i, char('0' + i)));
    for (const std::string& version : versions) {
        temp.WriteFile("level1.qmws", version);
        // The null extension falls back to bak. After five rounds bak holds version 5, ba1 version
        // 4 and ba2 version 3, while versions 1 and 2 have been rotated out.
        ASSERT_TRUE(CQuillmereDoc::MakeBackup(path.c_str(), nullptr, nullptr, 3));
    }
    EXPECT_EQ(ReadWholeFile(temp.Path("level1.bak")), versions[4]);
    EXPECT_EQ(ReadWholeFile(temp.Path("level1.ba1")), versions[3]);
    EXPECT_EQ(ReadWholeFile(temp.Path("level1.ba2")), versions[2]);
    // The workspace file and its three generations, with no further file left over from the
    // rotation.
    EXPECT_EQ(QDir(QString::fromStdString(temp.Path())).entryList(QDir::Files).size(), 4);
    EXPECT_EQ(ReadWholeFile(path), versions[4]); // the file itself is untouched
}

TEST(MakeBackupTest, FailsWhenTheNewestGenerationCannotBeWritten)
{
    CTestTempDir temp;
    const std::string path = temp.WriteFile("level1.qmws", "content");
    // Every generation is a directory with something in it: none can be removed or replaced.
    for (const char* name : {"level1.bak", "level1.ba1", "level1.ba2"}) {
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(temp.Path(name) + "/keep")));
    }
    EXPECT_FALSE(CQuillmereDoc::MakeBackup(path.c_str(), nullptr, "bak", 3));
    EXPECT_EQ(ReadWholeFile(path), "content");
}

// A failed backup leaves the decision to the user. No leaves the file and the modified flag as
// they were, and Yes saves without a backup.
TEST_F(DocTest, FailedBackupAsksAndNoAbandonsTheSave)
{
    const std::string path = temp.WriteFile("level1.qmws", "previous");
    // A directory that is not empty cannot be removed or overwritten by a file, so the rotation is
    // blocked at every generation.
    for (const char* name : {"level1.bak", "level1.ba1", "level1.ba2"})
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(temp.Path(name) + "/keep")));
    ASSERT_NE(page.CreateNewLayer("Ground", LayerSize{1, 1}), nullptr);

    messages.QueueAnswer(false);
    EXPECT_TRUE(doc.OnSaveDocument(path.c_str())); // abandoned on purpose counts as done
    ASSERT_EQ(messages.Count(), 1u);
    // The question says which backup could not be made, and why.
    EXPECT_EQ(messages.Last().text,
              "ERROR : Can't create backup file ! Save anyway ?\n" + temp.Path("level1.bak") + " : Is a directory");
    EXPECT_TRUE(messages.Last().IsQuestion());
    EXPECT_EQ(ReadWholeFile(path), "previous");
    EXPECT_TRUE(doc.IsModified());
    // As the answer to "Save changes?", an abandoned save keeps the workspace open.
    doc.SetWorkspacePath(path.c_str());
    answer = CQuillmereDoc::SaveChangesAnswer::Yes;
    messages.QueueAnswer(false);
    // OnSaveDocument returns true for an abandoned save, yet SaveModified has to return false
    // here, or the caller would go on and drop the unsaved work.
    EXPECT_FALSE(doc.SaveModified());

    messages.QueueAnswer(true);
    EXPECT_TRUE(doc.OnSaveDocument(path.c_str()));
    EXPECT_NE(ReadWholeFile(path), "previous");
    EXPECT_FALSE(doc.IsModified());
}

// The target's directory does not exist, so the write itself fails. The one message names the path
// and the system's reason, and the document does not take over the name of a file that was never
// written.
TEST_F(DocTest, AFailedSaveSaysWhereAndWhyAndStaysModified)
{
    ASSERT_NE(page.CreateNewLayer("Ground", LayerSize{1, 1}), nullptr);
    const std::string path = temp.Path("no-such-directory/level1.qmws");
    EXPECT_FALSE(doc.OnSaveDocument(path.c_str()));
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_NE(messages.Last().text.find(path), std::string::npos) << messages.Last().text;
    EXPECT_NE(messages.Last().text.find("No such file or directory"), std::string::npos) << messages.Last().text;
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetTitle(), "Untitled");
}

TEST_F(DocTest, SaveWorkspaceWithoutAPathAsksAndCancelWritesNothing)
{
    ASSERT_NE(page.CreateNewLayer("Ground", LayerSize{1, 1}), nullptr);
    // No answer is scripted for the dialog yet, which acts as a cancel: the save returns false and
    // the document stays modified.
    EXPECT_FALSE(doc.SaveWorkspace(nullptr));
    EXPECT_FALSE(doc.SaveWorkspace(""));
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(dialogs.requests[0].title, "Save Workspace");
    EXPECT_TRUE(doc.IsModified());

    // With a path chosen in the dialog the same call saves, takes its title from that file and
    // clears the modified flag.
    dialogs.saveAnswers.push_back(temp.Path("chosen.qmws"));
    EXPECT_TRUE(doc.SaveWorkspace(nullptr));
    EXPECT_EQ(doc.GetTitle(), "chosen");
    EXPECT_FALSE(doc.IsModified());
}

// SetWorkspacePath stores a relative path as given, but a save stores the full one, so the
// workspace is still found after the current directory changes.
TEST_F(DocTest, ARelativePathIsKeptInFull)
{
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(temp.Path())));
    ASSERT_NE(page.CreateNewLayer("Ground", LayerSize{1, 1}), nullptr);
    const bool saved = doc.SaveWorkspace("relative.qmws");
    // Put back before the result is asserted, because a failing ASSERT would leave the whole
    // process in the temporary directory.
    QDir::setCurrent(previous);
    ASSERT_TRUE(saved);
    // The canonical path is compared because the temporary directory may be reached through a
    // symbolic link, which the current directory resolves.
    EXPECT_STREQ(doc.GetWorkspacePath(),
                 QDir(QString::fromStdString(temp.Path())).canonicalPath().toStdString().append("/relative.qmws").c_str());
}

TEST_F(DocTest, OpeningAddsTheWorkspaceDirectoryToTheSearchDirectories)
{
    const std::string path = temp.Path("level1.qmws");
    WriteWorkspace(path, "Ground");
    const int32_t before = watchList.GetSearchDirectoryCount();
    EXPECT_TRUE(doc.OnOpenDocument(path.c_str()));
    EXPECT_EQ(doc.GetTitle(), "level1");
    EXPECT_STREQ(doc.GetWorkspacePath(), path.c_str());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_NE(FindMapLayer("Ground"), nullptr);
    // The directory is listed with a trailing slash, so it must be looked up in the same form.
    EXPECT_NE(watchList.FindSearchDirectory(CStringBuf((temp.Path() + "/").c_str())), -1);
    EXPECT_GT(watchList.GetSearchDirectoryCount(), before);
    EXPECT_EQ(messages.Count(), 0u);
}

// The search directories last for the whole run; opening the same workspace again (the list
// shared as in the editor) must not add its directory once more, or every save would store it again.
TEST_F(DocTest, OpeningTheSameWorkspaceAgainAddsItsDirectoryOnce)
{
    const std::string path = temp.Path("level1.qmws");
    WriteWorkspace(path, "Ground");
    for (int open = 0; open < 3; ++open) {
        ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
        ASSERT_TRUE(doc.SaveWorkspace(path.c_str()));
    }
    EXPECT_EQ(watchList.GetSearchDirectoryCount(), 1);
    // The expected chunk holds a count of 1 and the one directory. Searching for the whole chunk
    // means that a second entry would make the search fail.
    const std::string stored = qmws::Chunk(qmws::kDirectories, qmws::I32(1) + qmws::Str(temp.Path() + "/"));
    EXPECT_NE(ReadWholeFile(path).find(stored), std::string::npos);
}

// A tile picture that cannot be found (and is not replaced) keeps its place: the rest of the
// workspace opens under its name, and saving it writes back the file it came from.
TEST_F(DocTest, AWorkspaceWithAMissingPictureOpensWholeAndSavesAsItWas)
{
    using namespace qmws;
    // The layer holds two cells, one with a block and one empty, and the map places that layer by
    // name. The directory is already listed, so opening adds nothing that would change the saved
    // bytes.
    const std::string bytes =
        File({Chunk(kDirectories, I32(1) + Str(temp.Path() + "/")), Chunk(kTileSets, I32(1) + Str("gone.pcx")),
              Chunk(kLayers, I32(1) + Str("Ground") + I32(2) + I32(1) + Block(0, 8, 8) + kEmptyCell),
              Chunk(kMaps, I32(1) + Str("World") + I32(1) + I32(0) + I32(0) + I32(1) + I32(1) + I32(8) + I32(0) +
                               Str("Ground"))});
    const std::string path = temp.WriteFile("level1.qmws", bytes);
    // Tile sets, missing ones too, keep their pixels in the display's format.
    sdm_cOffscreenHostWindow window{sdm_sRect{0, 0, 64, 64}};
    sdm_cDisplayDx display(2, nullptr, false);
    ASSERT_TRUE(display.attach(&window));
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    EXPECT_EQ(doc.GetTitle(), "level1");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(GetMapLayerCount(), 1);
    EXPECT_EQ(FindMapLayer("Ground")->GetCell(0, 0), CMapCell::Block(0, 8, 8));
    ASSERT_EQ(GetTileSetCount(), 1);
    EXPECT_TRUE(GetTileSet(0)->IsMissing());
    ASSERT_EQ(dialogs.requests.size(), 1u); // the user was offered to pick a replacement
    ASSERT_TRUE(doc.SaveWorkspace(doc.GetWorkspacePath()));
    // Byte for byte equality shows that the missing picture's name, the cells and the order of the
    // chunks all survive the round trip.
    EXPECT_EQ(ReadWholeFile(path), bytes);
    // TearDown would be too late for this: window and display are locals and are gone by then.
    page.ResetMapEditor(); // the tile sets go before the display
}

// Chunks this version does not read go back into the file at every save of that workspace, and
// into no other workspace.
TEST_F(DocTest, ChunksThisVersionDoesNotReadSurviveSavingUntilTheNextWorkspace)
{
    using namespace qmws;
    // An id the reader does not know, so the chunk is kept as it is instead of being interpreted.
    const std::string later = Chunk(0x12345678, "a later version's section");
    const std::string path =
        temp.WriteFile("level1.qmws", File({Chunk(kLayers, I32(1) + Str("Ground") + I32(1) + I32(1) + kEmptyCell), later}));
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    ASSERT_EQ(doc.KeptChunks().size(), 1u);
    ASSERT_TRUE(doc.SaveWorkspace(temp.Path("copy.qmws").c_str()));
    EXPECT_NE(ReadWholeFile(temp.Path("copy.qmws")).find(later), std::string::npos);

    // Starting a new document drops the kept chunks, so the next file saved must not contain them.
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_TRUE(doc.KeptChunks().empty());
    ASSERT_NE(page.CreateNewLayer("Ground", LayerSize{1, 1}), nullptr);
    ASSERT_TRUE(doc.SaveWorkspace(temp.Path("new.qmws").c_str()));
    EXPECT_EQ(ReadWholeFile(temp.Path("new.qmws")).find(later), std::string::npos);
}

TEST_F(DocTest, AFileThatIsNoWorkspaceIsReportedAndChangesNothing)
{
    // A well-formed chunk file of another kind, so it must be turned down for its kind and not
    // because it cannot be parsed.
    CChunkFile other(0x12345678, 1);
    ASSERT_TRUE(other.AddChunk(0x64AF0000));
    ASSERT_TRUE(other.Write(temp.Path("other-kind.qmws").c_str()));
    temp.WriteFile("garbage.qmws", "this is plain text, not a chunk file");
    temp.WriteFile("empty.qmws", "");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(temp.Path("folder.qmws"))));

    struct Row
    {
        std::string path;
        const char* reason;
    };
    const Row rows[] = {
        {temp.Path("missing.qmws"), "No such file or directory"},
        {temp.Path("folder.qmws"), "Is a directory"},
        {temp.Path("garbage.qmws"), "not a Quillmere workspace"},
        {temp.Path("empty.qmws"), ""},
        {temp.Path("other-kind.qmws"), "not a Quillmere workspace"},
    };
    // The unsaved layer and the path stand for the user's open work. Each row checks them again,
    // since a failed open must not have emptied the editor first.
    ASSERT_NE(page.CreateNewLayer("Kept", LayerSize{1, 1}), nullptr);
    doc.SetWorkspacePath("/w/current.qmws");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        messages.Clear();
        EXPECT_FALSE(doc.OnOpenDocument(row.path.c_str()));
        ASSERT_EQ(messages.Count(), 1u);
        const std::string& text = messages.Last().text;
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix.
        EXPECT_EQ(text.rfind("ERROR : ", 0), 0u) << text;
        EXPECT_NE(text.find(row.path), std::string::npos) << text;
        EXPECT_NE(text.find(row.reason), std::string::npos) << text;
        // The workspace that was open is still there, under its name.
        EXPECT_NE(FindMapLayer("Kept"), nullptr);
        EXPECT_EQ(doc.GetTitle(), "current");
        EXPECT_TRUE(doc.IsModified());
    }
}

// A result of true means the caller may go on. An unmodified workspace gets there without a
// question, No gets there without writing, and Cancel stops the caller. Yes without a path leads
// to the file dialog, and cancelling that stops the caller too.
TEST_F(DocTest, SaveModifiedAsksOnlyForAModifiedWorkspace)
{
    using Answer = CQuillmereDoc::SaveChangesAnswer;
    struct Row
    {
        const char* name;
        bool modified;
        Answer answer;
        bool havePath;
        bool result;
        bool written;
    };
    const Row rows[] = {
        {"unmodified", false, Answer::Yes, true, true, false},
        {"cancel", true, Answer::Cancel, true, false, false},
        {"no", true, Answer::No, true, true, false},
        {"yes", true, Answer::Yes, true, true, true},
        {"yes without a path, dialog cancelled", true, Answer::Yes, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row has its own file, so a file left by an earlier row cannot be mistaken for this
        // row's save.
        const std::string path = temp.Path(std::string(row.name) + ".qmws");
        doc.SetWorkspacePath(row.havePath ? path.c_str() : nullptr);
        doc.SetModifiedFlag(row.modified);
        questions.clear();
        answer = row.answer;
        EXPECT_EQ(doc.SaveModified(), row.result);
        EXPECT_EQ(questions.size(), row.modified ? 1u : 0u);
        if (row.modified) {
            EXPECT_EQ(questions[0], "Save changes to " + std::string(row.havePath ? row.name : "Untitled") + "?");
        }
        EXPECT_EQ(QFile::exists(QString::fromStdString(path)), row.written);
    }
}

// With nobody to ask, the answer counts as Cancel, so a modified workspace is not given up
// silently.
TEST_F(DocTest, WithoutAPromptTheQuestionIsCancelled)
{
    CQuillmereDoc lone(&page);
    lone.SetModifiedFlag(true);
    EXPECT_FALSE(lone.SaveModified());
}

// The page supplies and receives the workspace's content, so a document built without one has to
// refuse and must not leave a file behind.
TEST_F(DocTest, WithoutAMapsPageNothingOpensOrSaves)
{
    const std::string path = temp.Path("level1.qmws");
    WriteWorkspace(path, "Ground");
    CQuillmereDoc lone;
    EXPECT_FALSE(lone.OnOpenDocument(path.c_str()));
    EXPECT_FALSE(lone.OnSaveDocument(temp.Path("other.qmws").c_str()));
    EXPECT_FALSE(lone.SaveWorkspace(temp.Path("other.qmws").c_str()));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(temp.Path("other.qmws"))));
}

// Counters at namespace scope, because the hooks below are lambdas that capture nothing.
int g_waitBegins = 0;
int g_waitEnds = 0;

TEST_F(DocTest, LoadingAndSavingShowTheBusyCursor)
{
    g_waitBegins = g_waitEnds = 0;
    CWaitCursor::SetHooks([] { ++g_waitBegins; }, [] { ++g_waitEnds; });
    const std::string path = temp.Path("level1.qmws");
    ASSERT_NE(page.CreateNewLayer("Ground", LayerSize{1, 1}), nullptr);
    // Taken after the layer is created, so a busy cursor shown by that step is not credited to the
    // save.
    const int afterCreate = g_waitBegins;
    EXPECT_TRUE(doc.SaveWorkspace(path.c_str()));
    // Only growth is checked, so the number of busy scopes inside a save or an open is free to
    // change.
    EXPECT_GT(g_waitBegins, afterCreate);
    const int afterSave = g_waitBegins;
    EXPECT_TRUE(doc.OnOpenDocument(path.c_str()));
    EXPECT_GT(g_waitBegins, afterSave);
    // The hooks are process-wide and must go before the test ends. Equal counts and a depth of 0
    // then show that every scope begun was also ended.
    CWaitCursor::SetHooks(nullptr, nullptr);
    EXPECT_EQ(g_waitBegins, g_waitEnds);
    EXPECT_EQ(CWaitCursor::Depth(), 0);
}

} // namespace
