// The MetaSprites page's work is part of the workspace in the editor: New, Reset and Open ask to
// save it and then leave nothing of it on screen; a saved workspace opens to the same page, and
// closing asks only when something changed.
#include "app/metasprites/animation_tree_view.h"
#include "app/shell/command_ids.h"
#include "app/metasprites/main_view_meta_sprites.h"
#include "app/metasprites/meta_sprite_dialogs.h"
#include "app/metasprites/meta_sprite_strip_view.h"
#include "app/shell/modal_dialog_runner.h"
#include "spriteeditor/sprite_bank.h"
#include "tests/app/editor_fixture.h"

#include <QApplication>

namespace {

class SpriteWorkInEditorTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // As start-up makes it: the application's bank, bound to the MetaSprites page.
        bank = std::make_unique<CSpriteBank>(Sprites());
        SetApplicationSpriteBank(bank.get());
        previousDialogs = SetModalDialogRunner([this](QDialog& dialog) {
            if (names.empty()) return false;
            const CAnsweringMapPage::Answer answer = TypeAndConfirm({{CNewAnimationDialog::kIdName, names.front()}});
            names.pop_front();
            return answer(dialog);
        });
    }
    void TearDown() override
    {
        EditorFixture::TearDown();
        SetModalDialogRunner(previousDialogs);
        SetApplicationSpriteBank(nullptr);
        bank.reset();
    }

    CMainViewMetaSprites* Sprites() const { return View().MetaSpritesPage(); }

    // Two sheets imported from File > Import, an animation made with Ctrl+N holding two frames with
    // hotspots, one anchored, and a <SetSpeed>; a category.
    void BuildSpriteWork()
    {
        SelectPage(CQuillmereView::kMetaSpritesPageId);
        dialogs.openAnswers.push_back({TestDataPath("spriteeditor/heroes.png"), TestDataPath("spriteeditor/wizard_bob.png")});
        ASSERT_TRUE(frame->ExecuteCommand(kCmdImportSpriteSheets));
        ASSERT_EQ(bank->GetFrameCount(), 11);
        names.push_back("Walk");
        ASSERT_TRUE(frame->ExecuteCommand(kCmdCreateNewElement));
        CMetaSpriteAnimation* walk = bank->FindAnimation("Walk");
        ASSERT_NE(walk, nullptr);
        for (int32_t frameIndex : {3, 4}) {
            auto* entry = new CAnimationEntry;
            entry->SetFrame(bank->GetFrame(frameIndex));
            ASSERT_TRUE(walk->Insert(entry, 1, -1));
        }
        ASSERT_TRUE(bank->GetFrame(3)->AddHotSpot(20, 30));
        walk->Get(0)->SetAnchor(1);
        bank->Categories().Add("Heroes");
        Sprites()->RefreshFromBank();
        QCoreApplication::sendPostedEvents();
    }

    std::string Tree() const
    {
        std::string text;
        const CAnimationTreeView& tree = *Sprites()->AnimationTree();
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            text += tree.topLevelItem(i)->text(0).toStdString() + "\n";
            for (int c = 0; c < tree.topLevelItem(i)->childCount(); ++c)
                text += "  " + tree.topLevelItem(i)->child(c)->text(0).toStdString() + "\n";
        }
        return text;
    }

    int32_t Cells(CMainViewMetaSprites::Pane strip) const { return Sprites()->Strip(strip)->CellCount(); }

    // What the page's panes show (the page itself paints nothing: its panes cover it).
    std::vector<QImage> PageImage() const
    {
        QCoreApplication::sendPostedEvents();
        std::vector<QImage> panes;
        for (int32_t pane = 0; pane < CMainViewMetaSprites::kPaneCount; ++pane)
            panes.push_back(Sprites()->GetPane(CMainViewMetaSprites::Pane(pane))->grab().toImage().convertToFormat(
                QImage::Format_RGB32));
        return panes;
    }

    std::unique_ptr<CSpriteBank> bank;
    std::deque<QString> names;

private:
    ModalDialogRunner previousDialogs;
};

TEST_F(SpriteWorkInEditorTest, NewResetAndOpenAskToSaveThenLeaveNothingOfTheOldWork)
{
    const std::string other = temp.Path("other.qmws");
    ASSERT_TRUE(doc.SaveWorkspace(other.c_str()));
    struct Case
    {
        const char* what;
        int command;
        std::function<void()> answer;
    };
    const Case cases[] = {
        {"New", kCmdFileNew, [] {}},
        {"Reset", kCmdReset, [this] { messages.QueueAnswer(true); }},
        {"Open", kCmdFileOpen, [&] { dialogs.openAnswers.push_back({other}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuildSpriteWork();
        ASSERT_TRUE(doc.IsModified());
        saveQuestions.clear();
        // Cancel keeps everything.
        c.answer();
        saveAnswers.push_back(CQuillmereDoc::SaveChangesAnswer::Cancel);
        frame->ExecuteCommand(c.command);
        EXPECT_EQ(saveQuestions.size(), 1u);
        EXPECT_EQ(bank->GetAnimationCount(), 1);
        // No empties the page: the bank, the tree and the strips.
        c.answer();
        saveAnswers.push_back(CQuillmereDoc::SaveChangesAnswer::No);
        frame->ExecuteCommand(c.command);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(saveQuestions.size(), 2u);
        EXPECT_TRUE(bank->IsEmpty());
        EXPECT_EQ(Tree(), "Global Animations\n");
        EXPECT_EQ(Cells(CMainViewMetaSprites::kSpritesStrip), 0);
        EXPECT_EQ(Cells(CMainViewMetaSprites::kFramesStrip), 0);
        EXPECT_EQ(Cells(CMainViewMetaSprites::kAnimationStrip), 0);
        EXPECT_FALSE(doc.IsModified());
        messages.Clear();
    }
}

TEST_F(SpriteWorkInEditorTest, ASavedWorkspaceOpensToTheSamePageAndClosingAsksOnlyAfterAChange)
{
    BuildSpriteWork();
    const std::string path = temp.Path("level.qmws");
    ASSERT_TRUE(doc.SaveWorkspace(path.c_str()));
    const std::vector<QImage> before = PageImage();
    const std::string tree = Tree();
    ASSERT_TRUE(frame->ExecuteCommand(kCmdFileNew));
    EXPECT_TRUE(saveQuestions.empty()) << "nothing changed since the save";
    EXPECT_FALSE(PageImage() == before);

    dialogs.openAnswers.push_back({path});
    ASSERT_TRUE(frame->ExecuteCommand(kCmdFileOpen));
    EXPECT_EQ(Tree(), tree);
    EXPECT_TRUE(PageImage() == before);
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_FALSE(doc.IsModified());

    // Closing with nothing changed asks nothing; a changed anchor alone makes it ask.
    saveAnswers.push_back(CQuillmereDoc::SaveChangesAnswer::Cancel);
    bank->FindAnimation("Walk")->Get(1)->SetAnchor(1);
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(saveQuestions, std::vector<std::string>{"Save changes to level?"});
    bank->FindAnimation("Walk")->Get(1)->SetAnchor(0);
    doc.SetModifiedFlag(false);
    saveQuestions.clear();
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(saveQuestions.empty());
}

} // namespace
