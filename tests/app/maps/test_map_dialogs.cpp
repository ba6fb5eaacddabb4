// The five map editor dialogs, answered by the test: controls and texts, the integer checks with
// their messages, the remembered Layer/Map choice and the anchor that always starts at the top left.
#include "app/maps/canvas_size_dialog.h"
#include "app/maps/layer_or_map_dialog.h"
#include "app/maps/layer_size_dialog.h"
#include "app/maps/new_layer_dialog.h"
#include "app/maps/new_map_dialog.h"
#include "foundation/recording_message_service.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The remembered Layer/Map choice is static in CLayerOrMapDialog and outlives every dialog, so
// each test starts and ends with it at 0. Otherwise a test that leaves Map or no kind chosen would
// change what the next one finds on opening.
class MapDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { CLayerOrMapDialog::SetChoice(0); }
    void TearDown() override { CLayerOrMapDialog::SetChoice(0); }

    static bool PressOk(CDialogBase& dialog)
    {
        // click() runs the OK handling before it returns, so no event loop or exec() is needed. A
        // dialog that refuses stays unfinished and its result keeps QDialog's initial 0, which is
        // Rejected, so the return value tells acceptance from refusal.
        static_cast<QPushButton*>(dialog.Control(CDialogBase::kIdOk))->click();
        return dialog.result() == QDialog::Accepted;
    }
    // The cast is unchecked, so the id must belong to a line edit of this very dialog. Ids are not
    // unique across dialogs: 1052 is the second block count in the size dialogs, but also appears
    // in the new map dialog.
    static QLineEdit* Edit(CDialogBase& dialog, int id) { return static_cast<QLineEdit*>(dialog.Control(id)); }

    CRecordingMessageService messages;
    // Declared after messages because it holds its address: members are destroyed in reverse
    // order, so the scope ends while the recorder still exists.
    CScopedMessageService scopedMessages{&messages};
};

// Texts of every label and group box, in creation order.
std::vector<QString> StaticTexts(QDialog& dialog)
{
    std::vector<QString> texts;
    // Direct children only, so widgets nested inside a control add no texts. A widget is a label
    // or a group box, not both, and therefore adds at most one entry.
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (auto* label = qobject_cast<QLabel*>(child)) texts.push_back(label->text());
        if (auto* group = qobject_cast<QGroupBox*>(child)) texts.push_back(group->title());
    }
    return texts;
}

TEST_F(MapDialogTest, EachDialogHasItsCaptionTextsAndControls)
{
    struct Case
    {
        // A factory instead of a ready dialog: the dialogs have different types and cannot be
        // copied into a table, and this way each is built only when its turn in the loop comes.
        std::function<std::unique_ptr<CDialogBase>()> make;
        const char* caption;
        std::vector<QString> texts;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {[] { return std::make_unique<CLayerOrMapDialog>(); }, "Layer or Map", {"Create new"}, {1048, 1049, 1, 2}},
        {[] { return std::make_unique<CNewLayerDialog>("Layer"); }, "Create new layer", {"Layer name :"}, {1050, 1, 2}},
        {[] { return std::make_unique<CLayerSizeDialog>(); },
         "Set Layer Size",
         {"Layer's number of 8x8 blocks", "Number of X Blocks : ", "Number of Y Blocks : "},
         {1051, 1052, 1, 2}},
        {[] { return std::make_unique<CNewMapDialog>("Map"); }, "Create new map", {"Map name :"}, {1052, 1, 2}},
        {[] { return std::make_unique<CCanvasSizeDialog>(3, 4); },
         "Canvas Size",
         {"Number of 8x8 blocks", "Number of X Blocks : ", "Number of Y Blocks : ", "Anchor :"},
         {1051, 1052, 1064, 1065, 1066, 1073, 1074, 1075, 1076, 1077, 1078, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        std::unique_ptr<CDialogBase> dialog = c.make();
        EXPECT_EQ(c.caption, dialog->windowTitle());
        EXPECT_EQ(c.texts, StaticTexts(*dialog));
        // The ids are only looked up one by one, whereas the texts above are compared as a whole,
        // so an added, missing or reordered label fails there.
        for (int id : c.ids) EXPECT_NE(nullptr, dialog->Control(id)) << id;
        auto* ok = qobject_cast<QPushButton*>(dialog->Control(CDialogBase::kIdOk));
        auto* cancel = qobject_cast<QPushButton*>(dialog->Control(CDialogBase::kIdCancel));
        // Fatal checks, because the lines below dereference both pointers. A failure here also
        // ends the loop for the dialogs still to come.
        ASSERT_NE(nullptr, ok);
        ASSERT_NE(nullptr, cancel);
        EXPECT_EQ("OK", ok->text());
        EXPECT_TRUE(ok->isDefault());
        EXPECT_EQ("Cancel", cancel->text());
    }
}

TEST_F(MapDialogTest, ControlsSitWhereTheTemplateSaysInDialogUnits)
{
    // The template's proportions survive whatever the font: OK is to the right of the edit, and the
    // nine anchor buttons form a 3 x 3 grid inside the anchor group.
    CCanvasSizeDialog dialog(3, 4);
    QWidget* x = dialog.Control(1051);
    QWidget* y = dialog.Control(1052);
    EXPECT_EQ(x->x(), y->x());
    EXPECT_LT(x->y(), y->y());
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // kAnchorIds runs row by row, so the index is row * 3 + column: row 1, column 2 gives
            // 5, which is button 1075.
            QWidget* button = dialog.Control(CCanvasSizeDialog::kAnchorIds[size_t(row * 3 + column)]);
            QWidget* first = dialog.Control(CCanvasSizeDialog::kAnchorIds[0]);
            // The buttons must touch exactly. With a first button at x 10 and 20 wide, column 2
            // has to start at 10 + 2 * 20 = 50; a gap or a rounding difference of one pixel fails.
            EXPECT_EQ(first->x() + column * first->width(), button->x()) << row << column;
            EXPECT_EQ(first->y() + row * first->height(), button->y()) << row << column;
        }
    }
    EXPECT_LT(dialog.Control(1)->x(), dialog.Control(2)->x());
    EXPECT_EQ(dialog.Control(1)->y(), dialog.Control(2)->y());
    // right() is the last pixel inside the button, so a strict comparison is enough to show that
    // the bottom right anchor button is not cut off by the dialog's edge.
    EXPECT_GT(dialog.width(), dialog.Control(1078)->geometry().right());
}

// ---------------------------------------------------------------------------------------------
// Integer fields

TEST_F(MapDialogTest, BlockCountsMustBeIntegersFromOneTo8192)
{
    const char* const kInteger = "Please enter an integer.";
    const char* const kRange = "Please enter an integer between 1 and 8192.";
    struct Case
    {
        QString x;
        QString y;
        const char* message; // null: accepted
        int selected;        // the field selected after a refusal
    };
    // Blanks around a number are dropped, so " 7 " counts as 7. Text that is no number, or one too
    // large for an int such as 99999999999, gets the integer message; a readable number outside
    // the limits gets the range message. X is checked before Y and the first fault ends the check:
    // "0" with "abc" reports only the range of field 1051.
    const Case cases[] = {
        {"1", "8192", nullptr, 0},   {"32", "32", nullptr, 0},   {" 7 ", "12", nullptr, 0},
        {"0", "5", kRange, 1051},    {"8193", "5", kRange, 1051}, {"5", "8193", kRange, 1052},
        {"-3", "5", kRange, 1051},   {"", "5", kInteger, 1051},  {"5", "abc", kInteger, 1052},
        {"12x", "5", kInteger, 1051}, {"99999999999", "5", kInteger, 1051}, {"0", "abc", kRange, 1051},
    };
    // Both size dialogs must obey the same rules, so the whole table runs twice: pass 0 uses the
    // layer size dialog, pass 1 the canvas dialog.
    for (int which = 0; which < 2; ++which) {
        for (const Case& c : cases) {
            SCOPED_TRACE((which ? "Canvas Size " : "Set Layer Size ") + c.x.toStdString() + "," + c.y.toStdString());
            messages.Clear();
            std::unique_ptr<CDialogBase> dialog;
            if (which) {
                // 20 and 30 differ from each other and from the other dialog's 32, so swapped or
                // defaulted values would show up after a refusal.
                dialog = std::make_unique<CCanvasSizeDialog>(20, 30);
            } else {
                dialog = std::make_unique<CLayerSizeDialog>();
            }
            // setText puts in what the keyboard cannot, such as "-3" or "abc", so the check made
            // on OK is reached with such texts.
            Edit(*dialog, 1051)->setText(c.x);
            Edit(*dialog, 1052)->setText(c.y);
            const bool accepted = PressOk(*dialog);
            EXPECT_EQ(c.message == nullptr, accepted);
            // CDialogBase is not used for the block counts, so the getter is reached by a cast to
            // the real type. The branch on which must stay in step with the one that created the
            // dialog.
            auto values = [&]() -> std::pair<int, int> {
                if (which) return {static_cast<CCanvasSizeDialog&>(*dialog).GetXBlocks(), static_cast<CCanvasSizeDialog&>(*dialog).GetYBlocks()};
                return {static_cast<CLayerSizeDialog&>(*dialog).GetXBlocks(), static_cast<CLayerSizeDialog&>(*dialog).GetYBlocks()};
            };
            if (!c.message) {
                EXPECT_TRUE(messages.Messages().empty());
                EXPECT_EQ(std::make_pair(c.x.trimmed().toInt(), c.y.trimmed().toInt()), values());
                continue;
            }
            ASSERT_EQ(1u, messages.Count());
            EXPECT_EQ(c.message, messages.Last().text);
            EXPECT_EQ("Quillmere", messages.Last().caption);
            // Refused: the values stay what the dialog started with, and the faulty field is selected.
            EXPECT_EQ(which ? std::make_pair(20, 30) : std::make_pair(32, 32), values());
            QLineEdit* selected = Edit(*dialog, c.selected);
            // focusWidget() names the child that last took the focus even though the dialog is
            // never shown; hasFocus() would need an active window.
            EXPECT_EQ(selected, dialog->focusWidget());
            // The whole text has to be selected, so that the next key typed replaces the faulty
            // entry.
            EXPECT_EQ(selected->text(), selected->selectedText());
        }
    }
}

TEST_F(MapDialogTest, SizeDialogsOpenWithTheirValues)
{
    CLayerSizeDialog layerSize;
    EXPECT_EQ("32", Edit(layerSize, 1051)->text());
    EXPECT_EQ("32", Edit(layerSize, 1052)->text());
    CCanvasSizeDialog canvas(17, 250);
    EXPECT_EQ("17", Edit(canvas, 1051)->text());
    EXPECT_EQ("250", Edit(canvas, 1052)->text());
    EXPECT_EQ(0, canvas.GetAnchor());
}

TEST_F(MapDialogTest, NumberFieldsTakeDigitsOnly)
{
    CLayerSizeDialog dialog;
    QLineEdit* edit = Edit(dialog, 1051);
    // The field opens with "32"; without clearing it those digits would mix with the typed ones.
    edit->clear();
    for (QChar typed : QString("4a-2 ")) {
        // The key code is 0, so the character travels only in the event's text. Of "4a-2 " the
        // field takes 4 and 2 and drops the letter, the minus and the blank.
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(typed));
        QCoreApplication::sendEvent(edit, &key);
    }
    EXPECT_EQ("42", edit->text()); // what cannot be typed into a number-only field is refused
}

// ---------------------------------------------------------------------------------------------
// Names

TEST_F(MapDialogTest, NameDialogsHandBackWhatWasTyped)
{
    struct Case
    {
        bool map;
        const char* proposed;
        QString typed; // empty: left as proposed
        bool ok;
        std::string result;
    };
    // Cancel after typing "Ground" must still give the proposed "Layer2". The name comes back as
    // 8-bit text: the accented letter typed as U+00E2 is the single byte 0xE2 in the result.
    const Case cases[] = {
        {false, "Layer2", "", true, "Layer2"},
        {false, "Layer2", "Ground", true, "Ground"},
        {false, "Layer2", "Ground", false, "Layer2"},
        {true, "Map", "Ch\u00e2teau", true, "Ch\xe2teau"},
        {true, "Map1", "  ", true, "  "}, // blanks are a name: only an empty text is none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        std::unique_ptr<CDialogBase> dialog;
        if (c.map) {
            dialog = std::make_unique<CNewMapDialog>(c.proposed);
        } else {
            dialog = std::make_unique<CNewLayerDialog>(c.proposed);
        }
        // The two name dialogs use different ids for their edit, so the id has to be chosen
        // together with the dialog type.
        QLineEdit* edit = Edit(*dialog, c.map ? CNewMapDialog::kIdName : CNewLayerDialog::kIdName);
        EXPECT_EQ(c.proposed, edit->text());
        if (!c.typed.isEmpty()) edit->setText(c.typed);
        if (c.ok) {
            EXPECT_TRUE(PressOk(*dialog));
        } else {
            static_cast<QPushButton*>(dialog->Control(CDialogBase::kIdCancel))->click();
            EXPECT_EQ(QDialog::Rejected, dialog->result());
        }
        const std::string name = c.map ? static_cast<CNewMapDialog&>(*dialog).GetName() : static_cast<CNewLayerDialog&>(*dialog).GetName();
        EXPECT_EQ(c.result, name);
    }
}

TEST_F(MapDialogTest, AnEmptyNameKeepsTheDialogOpenWithAMessage)
{
    for (bool map : {false, true}) {
        SCOPED_TRACE(map ? "Create new map" : "Create new layer");
        messages.Clear();
        // Both name dialogs share this base, which offers GetName(), so no cast to the concrete
        // type is needed here.
        std::unique_ptr<CNameDialogBase> dialog;
        if (map) {
            dialog = std::make_unique<CNewMapDialog>("Map2");
        } else {
            dialog = std::make_unique<CNewLayerDialog>("Layer2");
        }
        QLineEdit* edit = Edit(*dialog, map ? CNewMapDialog::kIdName : CNewLayerDialog::kIdName);
        edit->clear();
        // Away from the edit first, so that the refusal is seen giving it back.
        dialog->Control(CDialogBase::kIdOk)->setFocus();

        EXPECT_FALSE(PressOk(*dialog));
        ASSERT_EQ(1u, messages.Count());
        EXPECT_EQ("Please enter a name.", messages.Last().text);
        EXPECT_EQ("Quillmere", messages.Last().caption);
        EXPECT_EQ(edit, dialog->focusWidget());
        EXPECT_EQ(map ? "Map2" : "Layer2", dialog->GetName()) << "the proposal stands until a name is accepted";

        // A name typed afterwards is taken.
        edit->setText("Cave");
        EXPECT_TRUE(PressOk(*dialog));
        EXPECT_EQ("Cave", dialog->GetName());
        // Still the one message from the refusal: accepting the corrected name adds none.
        EXPECT_EQ(1u, messages.Count());
    }
}

// ---------------------------------------------------------------------------------------------
// Layer or Map

TEST_F(MapDialogTest, TheLayerOrMapChoiceIsRememberedBetweenUses)
{
    struct Step
    {
        int pick;         // radio id to check before OK, 0 to leave it, -1 to cancel
        bool opensOnMap;  // what the dialog showed when it opened
        int32_t choice;   // the remembered choice afterwards
    };
    // The steps depend on their order, since each one opens on what the step before left. Choosing
    // Map in the second makes the third open on Map; choosing Layer in the fifth makes the sixth
    // open on Layer. A step added in between must fit both neighbours.
    const Step steps[] = {
        {0, false, 0},
        {CLayerOrMapDialog::kIdMap, false, 1},
        {0, true, 1},
        {-1, true, 1}, // cancelling keeps the choice
        {CLayerOrMapDialog::kIdLayer, true, 0},
        {0, false, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(&step - steps);
        // A new dialog for each step, so nothing but the static choice can carry over.
        CLayerOrMapDialog dialog;
        auto* layer = static_cast<QRadioButton*>(dialog.Control(CLayerOrMapDialog::kIdLayer));
        auto* map = static_cast<QRadioButton*>(dialog.Control(CLayerOrMapDialog::kIdMap));
        EXPECT_EQ(step.opensOnMap, map->isChecked());
        EXPECT_EQ(!step.opensOnMap, layer->isChecked());
        if (step.pick > 0) static_cast<QRadioButton*>(dialog.Control(step.pick))->setChecked(true);
        if (step.pick >= 0) {
            EXPECT_TRUE(PressOk(dialog));
        } else {
            static_cast<QPushButton*>(dialog.Control(CDialogBase::kIdCancel))->click();
        }
        EXPECT_EQ(step.choice, CLayerOrMapDialog::Choice());
    }
}

TEST_F(MapDialogTest, OkWithNeitherKindSelectedChoosesNone)
{
    CLayerOrMapDialog dialog;
    auto* layer = static_cast<QRadioButton*>(dialog.Control(CLayerOrMapDialog::kIdLayer));
    // Qt does not let the checked button of an exclusive group be unchecked by itself. Without
    // this line the next one would do nothing and OK would choose Layer, which is 0, instead of
    // the 2 that stands for neither.
    layer->setAutoExclusive(false);
    layer->setChecked(false);
    EXPECT_TRUE(PressOk(dialog));
    EXPECT_EQ(2, CLayerOrMapDialog::Choice());
}

// ---------------------------------------------------------------------------------------------
// Anchor

TEST_F(MapDialogTest, TheAnchorIsThePositionOfTheCheckedButtonAndAlwaysStartsTopLeft)
{
    for (int anchor = 0; anchor < 9; ++anchor) {
        SCOPED_TRACE(anchor);
        // Built anew in each pass: the previous pass closed with another anchor, and the check
        // below shows that 1064 alone is down again, so the anchor is not remembered as the
        // Layer/Map choice is.
        CCanvasSizeDialog dialog(4, 4);
        for (int id : CCanvasSizeDialog::kAnchorIds)
            EXPECT_EQ(id == 1064, static_cast<QPushButton*>(dialog.Control(id))->isChecked()) << id;
        auto* button = static_cast<QPushButton*>(dialog.Control(CCanvasSizeDialog::kAnchorIds[size_t(anchor)]));
        button->click();
        EXPECT_TRUE(button->isChecked());
        EXPECT_TRUE(PressOk(dialog));
        EXPECT_EQ(anchor, dialog.GetAnchor());
    }
}

TEST_F(MapDialogTest, TheAnchorIsTakenEvenWhenTheNumbersAreRefused)
{
    CCanvasSizeDialog dialog(4, 4);
    static_cast<QPushButton*>(dialog.Control(1075))->click();
    Edit(dialog, 1051)->setText("0");
    EXPECT_FALSE(PressOk(dialog));
    // Button 1075 is sixth in kAnchorIds, hence 5. Unlike the block counts, which keep their
    // opening values on a refusal, the anchor has already changed, so a caller must go by the
    // dialog's result before using it.
    EXPECT_EQ(5, dialog.GetAnchor());
}

} // namespace
