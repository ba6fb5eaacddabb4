// The MetaSprites page's pieces that the main frame and the editor's dialogs hold: File > "Import
// sprites sheets..." and the "Set speed" dialog.
#include "app/shell/command_ids.h"
#include "app/metasprites/set_speed_dialog.h"
#include "spriteeditor/recording_meta_sprite_page.h"
#include "spriteeditor/sprite_bank.h"
#include "tests/app/editor_fixture.h"

#include <QLineEdit>

namespace {

// Runs the import command through the main frame against a bank of its own, whose page only
// records how often its strips are updated. The bank is registered as the application's for the
// length of a test, since the command finds it there. The speed dialog test further down needs no
// frame and uses only the test services.
class SpriteImportTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        SetApplicationSpriteBank(&bank);
    }
    void TearDown() override
    {
        // Unregistered before the frame is taken down and before the member bank is destroyed, so
        // no pointer to a dead bank stays behind.
        SetApplicationSpriteBank(nullptr);
        EditorFixture::TearDown();
    }

    // Declared before bank, which holds its address: members are destroyed in reverse order, so
    // the page outlives the bank.
    CRecordingMetaSpritePage metaSprites;
    CSpriteBank bank{&metaSprites};
};

TEST_F(SpriteImportTest, FileImportSpriteSheetsCutsTheChosenSheets)
{
    SelectPage(CQuillmereView::kMetaSpritesPageId);
    bool enabled = false, checked = false;
    frame->UpdateCommand(kCmdImportSpriteSheets, &enabled, &checked);
    EXPECT_TRUE(enabled);

    struct Case
    {
        const char* what;
        std::vector<std::string> chosen;
        int32_t sprites;
        std::vector<std::string> messages;
        int stripUpdates;
    };
    const std::string heroes = TestDataPath("spriteeditor/heroes.png");
    const std::string notEightBit = TestDataPath("spriteeditor/rose.ref.png");
    // The bank and stripUpdates run on through the rows. Importing the same sheet again leaves 3
    // sprites, not 6, and the updates add up: 0, then 1, then 2.
    const Case cases[] = {
        {"cancelled", {}, 0, {}, 0},
        {"a sheet", {heroes}, 3, {}, 1},
        // What came in before the failure shows at once: the strips are updated again.
        {"a sheet that is not 8-bit after one that is", {heroes, notEightBit}, 3,
         {"ERROR : Can't import sprites : " + notEightBit + "\nnot an 8-bit picture"}, 2},
    };
    for (const Case& c : cases) {
        messages.Clear();
        dialogs.openAnswers = {c.chosen};
        // The command counts as handled even when the file dialog is cancelled or a sheet fails;
        // failures show up only as messages.
        EXPECT_TRUE(frame->ExecuteCommand(kCmdImportSpriteSheets)) << c.what;
        EXPECT_EQ(bank.GetSpriteCount(), c.sprites) << c.what;
        std::vector<std::string> texts;
        for (const UserMessage& m : messages.Messages()) texts.push_back(m.text);
        EXPECT_EQ(texts, c.messages) << c.what;
        EXPECT_EQ(metaSprites.stripUpdates, c.stripUpdates) << c.what;
    }
    // Asserted, since back() on an empty container is undefined.
    ASSERT_FALSE(dialogs.requests.empty());
    EXPECT_EQ(dialogs.requests.back().title, "Select picture file(s).");
}

TEST(SetSpeedDialogTest, AcceptsOnlySpeedsFrom16To65535)
{
    CTestServices services;
    struct Case
    {
        const char* text;
        bool accepted;
        uint16_t speed;
        const char* message;
    };
    // Both ends of the range and the first value outside each. A refused text leaves the speed at
    // the 100 the dialog was opened with, and an empty one gets its own message.
    const Case cases[] = {
        {"16", true, 16, nullptr},
        {"65535", true, 65535, nullptr},
        {"15", false, 100, "Please enter an integer between 16 and 65535."},
        {"65536", false, 100, "Please enter an integer between 16 and 65535."},
        {"", false, 100, "Please enter an integer."},
    };
    for (const Case& c : cases) {
        services.messages.Clear();
        CSetSpeedDialog dialog(nullptr, 100);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set speed"));
        EXPECT_EQ(dialog.Control(CSetSpeedDialog::kIdSpeed), dialog.SpeedEdit());
        EXPECT_EQ(dialog.SpeedEdit()->text(), QStringLiteral("100"));
        dialog.SpeedEdit()->setText(QString::fromLatin1(c.text));
        // Called directly, so no event loop is needed. A refusal leaves result() at its initial
        // value, which is not Accepted.
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.text;
        EXPECT_EQ(dialog.GetSpeed(), c.speed) << c.text;
        EXPECT_EQ(services.messages.Count(), c.message ? 1u : 0u) << c.text;
        if (c.message) {
            EXPECT_EQ(services.messages.Last().text, c.message);
        }
    }
}

} // namespace
