// File > "Export animations..." and "Export current animation..." on the MetaSprites page: the
// options dialog, the save dialog for the JSON file, then the files; a bank without animations
// says so before anything is asked; cancelling either dialog writes nothing.
#include "app/export/animation_export_dialog.h"
#include "app/shell/command_ids.h"
#include "app/metasprites/main_view_meta_sprites.h"
#include "app/shell/modal_dialog_runner.h"
#include "spriteeditor/sprite_bank.h"
#include "tests/app/editor_fixture.h"

#include <QCheckBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <optional>

namespace {

// What Answer ticks before it accepts the options dialog. The fixture holds it in an optional,
// where an empty value stands for Cancel.
struct Choice
{
    bool currentOnly;
    bool gif;
};

class AnimationExportCommandTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        bank = std::make_unique<CSpriteBank>(View().MetaSpritesPage());
        SetApplicationSpriteBank(bank.get());
        // The lambda captures this, so the former runner is kept for TearDown to put back;
        // otherwise later dialogs would call into a destroyed fixture.
        previousDialogs = SetModalDialogRunner([this](QDialog& dialog) { return Answer(dialog); });
        SelectPage(CQuillmereView::kMetaSpritesPageId);
    }
    void TearDown() override
    {
        // The base teardown runs while the bank and the runner are still installed. After it the
        // application's pointer is cleared before bank.reset(), so that it does not point at a
        // deleted bank.
        EditorFixture::TearDown();
        SetModalDialogRunner(previousDialogs);
        SetApplicationSpriteBank(nullptr);
        bank.reset();
    }

    // The options dialog: what it offered, then the choice made (none: Cancel).
    bool Answer(QDialog& dialog)
    {
        auto* options = qobject_cast<CAnimationExportDialog*>(&dialog);
        // A dialog of another type is cancelled and leaves no entry in offered.
        if (!options) return false;
        auto* currentOnly = FindControl<QCheckBox>(dialog, CAnimationExportDialog::kIdCurrentOnly);
        auto* gif = FindControl<QCheckBox>(dialog, CAnimationExportDialog::kIdGif);
        if (!currentOnly || !gif) return false;
        // Recorded before the choice is looked at, so a cancelled dialog counts as well: one
        // Cancel and one confirmed dialog make two entries.
        offered.push_back({currentOnly->isChecked(), currentOnly->isEnabled()});
        if (!choice) return false;
        currentOnly->setChecked(choice->currentOnly);
        gif->setChecked(choice->gif);
        dialog.accept();
        return true;
    }

    // heroes.png imported; Walk shows its three frames, Idle the first; Idle is current.
    void BuildAnimations()
    {
        // A failed assertion returns from this helper only; the test that called it goes on.
        ASSERT_TRUE(bank->ImportSpriteSheet(TestDataPath("spriteeditor/heroes.png").c_str()));
        for (const char* name : {"Walk", "Idle"}) {
            CMetaSpriteAnimation* animation = bank->AddAnimation(name, 0);
            // Walk runs f = 0, 1, 2 and Idle only f = 0, so the sheet has to give at least three
            // frames.
            for (int32_t f = 0; f < (name[0] == 'W' ? 3 : 1); ++f) {
                auto* entry = new CAnimationEntry;
                entry->SetFrame(bank->GetFrame(f));
                animation->Insert(entry, 1, -1);
            }
        }
        bank->SetCurrentAnimation(bank->GetAnimation(1));
    }

    // Gives the member names of the file's "animations" object. QJsonObject hands its keys out
    // sorted, so the result is Idle, Walk although Walk was added first. A file that cannot be
    // opened gives the single text "(not written)", which shows up in the failed comparison;
    // unreadable JSON gives an empty list.
    QStringList ExportedAnimations(const std::string& json) const
    {
        QFile file(QString::fromStdString(json));
        if (!file.open(QIODevice::ReadOnly)) return {"(not written)"};
        return QJsonDocument::fromJson(file.readAll()).object()["animations"].toObject().keys();
    }

    std::unique_ptr<CSpriteBank> bank;
    std::optional<Choice> choice;
    std::vector<std::pair<bool, bool>> offered; // current-only: checked, enabled
    ModalDialogRunner previousDialogs;
};

TEST_F(AnimationExportCommandTest, ExportsWhatTheDialogsChose)
{
    BuildAnimations();
    struct Case
    {
        int command;
        Choice choice;
        std::pair<bool, bool> offered;
        QStringList animations;
        std::vector<std::string> gifs;
    };
    const Case cases[] = {
        {kCmdExportAnimations, {false, false}, {false, true}, {"Idle", "Walk"}, {}},
        {kCmdExportAnimations, {false, true}, {false, true}, {"Idle", "Walk"}, {"x-Walk.gif", "x-Idle.gif"}},
        {kCmdExportCurrentAnimation, {true, true}, {true, true}, {"Idle"}, {"x-Idle.gif"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // c is a reference into the array, so the pointer difference is its index: the rounds use
        // out0, out1 and out2. Each starts with an empty folder, which the file count at the end
        // relies on.
        const std::string folder = temp.Path("out" + std::to_string(&c - cases));
        std::filesystem::create_directory(folder);
        choice = c.choice;
        // Both records belong to the fixture and would otherwise still hold the previous round's
        // entries.
        offered.clear();
        dialogs.requests.clear();
        dialogs.saveAnswers = {folder + "/x.json"};
        EXPECT_TRUE(frame->ExecuteCommand(c.command));
        EXPECT_EQ(offered, (std::vector<std::pair<bool, bool>>{c.offered}));
        ASSERT_EQ(dialogs.requests.size(), 1u);
        EXPECT_EQ(dialogs.requests[0].defaultSuffix, "json");
        EXPECT_EQ(ExportedAnimations(folder + "/x.json"), c.animations);
        EXPECT_TRUE(std::filesystem::exists(folder + "/x.png"));
        for (const std::string& gif : c.gifs) EXPECT_TRUE(std::filesystem::exists(folder + "/" + gif)) << gif;
        // The JSON and the PNG make two, plus the GIFs: 2, 4 and 3 files for the three cases. An
        // extra file, such as x-Walk.gif when only Idle was asked for, breaks the count.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), std::ptrdiff_t(2 + c.gifs.size()));
    }
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(AnimationExportCommandTest, CancellingEitherDialogWritesNothing)
{
    BuildAnimations();
    const auto entries = [this] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(temp.Path())) names.push_back(entry.path().string());
        return names;
    };
    const std::vector<std::string> before = entries();
    choice.reset();
    EXPECT_TRUE(frame->ExecuteCommand(kCmdExportAnimations));
    EXPECT_TRUE(dialogs.requests.empty()) << "the save dialog is not asked for after Cancel";
    // With the options confirmed, control gets as far as the save dialog. The records are not
    // cleared in between, so the counts below cover both runs: one save request, two options
    // dialogs.
    choice = Choice{false, true};
    EXPECT_TRUE(frame->ExecuteCommand(kCmdExportAnimations)); // the save dialog cancels: no answer queued
    EXPECT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(offered.size(), 2u);
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_EQ(entries(), before);
}

TEST_F(AnimationExportCommandTest, WithoutAnimationsItSaysSoBeforeAsking)
{
    // Starts as true so that the false expected below can only come from UpdateCommand.
    bool enabled = true, checked = false;
    frame->UpdateCommand(kCmdExportCurrentAnimation, &enabled, &checked);
    EXPECT_FALSE(enabled) << "no current animation";
    // True although nothing is exported, as with the cancelled dialogs above: the result does not
    // tell an export from a refusal, so the messages and the untouched records have to.
    EXPECT_TRUE(frame->ExecuteCommand(kCmdExportAnimations));
    EXPECT_TRUE(offered.empty());
    EXPECT_TRUE(dialogs.requests.empty());
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Messages()[0].text,
              "ERROR : Can't export animations : The workspace holds no animation to export");
}

} // namespace
