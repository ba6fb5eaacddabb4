/*
 * Drives the real MetaSprites page with synthetic mouse and drop events. A test queues its answers
 * first and then acts. The static runners installed in SetUp are called in the middle of that
 * action, take the next answer, or the standing popup choice, and log what was asked. Queued
 * answers are used up front to back, and an empty queue means cancel. The runners are shared by
 * the whole process and capture the fixture, so TearDown puts the previous ones back before the
 * page and bank are destroyed.
 */
#pragma once
// The MetaSprites page on its own, with the sprite bank bound to it, and everything that could wait
// for a person answered by the test: messages recorded, the page's dialogs and the Set speed dialog
// answered from queues, popups and drags run by the test.
#include "app/metasprites/animation_tree_view.h"
#include "app/metasprites/main_view_meta_sprites.h"
#include "app/metasprites/meta_sprite_dialogs.h"
#include "app/metasprites/meta_sprite_notice_event.h"
#include "app/metasprites/meta_sprite_strip_view.h"
#include "history/edit_command.h"
#include "history/workspace_history.h"
#include "spriteeditor/command_frame.h"
#include "spriteeditor/meta_sprite_animation.h"
#include "spriteeditor/set_speed_command_frame.h"
#include "spriteeditor/speed_dialog_service.h"
#include "spriteeditor/sprite_bank.h"
#include "tests/app/maps/answering_map_page.h"
#include "tests/support/service_scope_helpers.h"
#include "tests/support/temp_dir_helpers.h"

#include <QApplication>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Answers the Set speed dialog from a queue; with no answer left it cancels.
class CQueuedSpeedDialogs : public CSpeedDialogService
{
public:
    // Logs the speed the dialog opened with before overwriting it. On cancel the caller's value is
    // left as it was.
    bool AskSpeed(uint16_t& speed) override
    {
        shown.push_back(speed);
        if (answers.empty()) return false;
        speed = answers.front();
        answers.pop_front();
        return true;
    }
    std::deque<uint16_t> answers;
    std::vector<uint16_t> shown;
};

// Remembers the MetaSprites notices one widget received.
class CMetaSpriteNoticeLog : public QObject
{
public:
    struct Notice
    {
        int32_t id;
        int32_t wParam;
        bool operator==(const Notice&) const = default;
    };
    std::vector<Notice> notices;

protected:
    // Returns false so that the watched widget still receives the notice; the log only listens.
    // The cast is reached only for events that NoticeOf gives a non-zero id.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (const int32_t id = CMetaSpriteNoticeEvent::NoticeOf(event))
            notices.push_back({id, static_cast<CMetaSpriteNoticeEvent*>(event)->WParam()});
        return false;
    }
};

// A recorded edit that changes nothing: something to undo.
class CNothingCommand : public CEditCommand
{
public:
    CNothingCommand() : CEditCommand(1, "Nothing") {}
    int32_t Execute() override { return 1; }
    int32_t Undo() override { return 1; }
};

class MetaSpriteFixture : public ::testing::Test, protected CTestServices
{
protected:
    using Pane = CMainViewMetaSprites::Pane;

    void SetUp() override
    {
        page = std::make_unique<CMainViewMetaSprites>();
        // The bank takes a pointer to the page, so the page is made first and, in TearDown,
        // destroyed last.
        bank = std::make_unique<CSpriteBank>(page.get());
        SetApplicationSpriteBank(bank.get());
        // The title is logged even when the dialog is then cancelled. The answer is taken off the
        // queue before it runs, so a dialog opened from inside it would get the next answer and
        // not the same one again.
        previousDialogs = SetModalDialogRunner([this](QDialog& dialog) {
            dialogTitles.push_back(dialog.windowTitle().toStdString());
            if (dialogAnswers.empty()) return false;
            CAnsweringMapPage::Answer answer = std::move(dialogAnswers.front());
            dialogAnswers.pop_front();
            return answer(dialog);
        });
        // Strip and tree popups share Pick, so popups lists both kinds in the order they opened.
        previousStripPopup = CMetaSpriteStripView::SetPopupRunner([this](QMenu& menu, QPoint) { return Pick(menu); });
        previousTreePopup = CElementTreeView::SetPopupRunner([this](QMenu& menu, QPoint) { return Pick(menu); });
        previousDrag = CMetaSpriteStripView::SetDragRunner([this](QDrag& drag, Qt::DropActions actions) {
            return DeliverDrop(drag, actions);
        });
        page->resize(1000, 800);
        page->show();
        // Comes last, so that anything recorded while the page was being set up is not there to
        // undo when the test starts.
        GetWorkspaceHistory().Reset();
    }

    void TearDown() override
    {
        // The recorded commands refer to the strips and to animations of this bank.
        GetWorkspaceHistory().Reset();
        SetModalDialogRunner(previousDialogs);
        CMetaSpriteStripView::SetPopupRunner(previousStripPopup);
        CElementTreeView::SetPopupRunner(previousTreePopup);
        CMetaSpriteStripView::SetDragRunner(previousDrag);
        SetApplicationSpriteBank(nullptr);
        bank.reset();
        page.reset();
    }

    // heroes.png: three sprites, each with its frame.
    void ImportHeroes()
    {
        // Expects an empty bank, since the count checked below covers all of its frames. A failed
        // ASSERT leaves only this helper, not the calling test.
        ASSERT_TRUE(bank->ImportSpriteSheet(TestDataPath("spriteeditor/heroes.png").c_str()));
        page->UpdateSpriteStrips();
        ASSERT_EQ(3, bank->GetFrameCount());
    }

    CMetaSpriteStripView& Strip(Pane pane) const { return *page->Strip(pane); }
    CAnimationTreeView& Tree() const { return *page->AnimationTree(); }

    // The next dialog of the page gets name typed into its edit and OK.
    void AnswerName(const char* name, int editId = CNewAnimationDialog::kIdName)
    {
        // Call this before the action that opens the dialog. Answers queued earlier and not yet
        // used are taken first.
        dialogAnswers.push_back(TypeAndConfirm({{editId, QString::fromLatin1(name)}}));
    }
    void AnswerCancel()
    {
        dialogAnswers.push_back([](QDialog&) { return false; });
    }
    // A new animation made through the page, as Ctrl+N does.
    CMetaSpriteAnimation* NewAnimation(const char* name)
    {
        AnswerName(name);
        return page->CreateNewAnimation();
    }

    // Leaves a step to undo, so that CanUndo() afterwards tells whether the action under test
    // reset the history.
    static void RecordCommandForUndo() { ASSERT_EQ(1, GetWorkspaceHistory().Do(new CNothingCommand, 1)); }

    // Every posted notice delivered.
    static void Deliver() { QCoreApplication::sendPostedEvents(); }

    std::vector<std::string> MessageTexts() const
    {
        std::vector<std::string> texts;
        for (const UserMessage& m : messages.Messages()) texts.push_back(m.text);
        return texts;
    }

    // The current animation's entries: "f<bank frame index>" or "speed<ms>".
    std::string Entries() const
    {
        const CMetaSpriteAnimation* animation = bank->GetCurrentAnimation();
        // Keeps having no current animation apart from a current animation without entries, which
        // gives an empty string.
        if (!animation) return "(none)";
        std::string text;
        for (int32_t i = 0; i < animation->GetEntryCount(); ++i) {
            const CAnimationEntry* entry = animation->Get(i);
            // Entries are parted by one space: frame 0 followed by a speed of 50 reads "f0
            // speed50".
            if (!text.empty()) text += " ";
            if (entry->GetFrame()) text += "f" + std::to_string(bank->FindFrame(entry->GetFrame()));
            // The cast gives null for a null command frame or one of another type, and nothing is
            // added then.
            if (const auto* speed = dynamic_cast<const CSetSpeedCommandFrame*>(entry->GetCommandFrame()))
                text += "speed" + std::to_string(speed->GetSpeed());
        }
        return text;
    }

    // The centre of a cell in the strip's client area (scroll position 0).
    static QPoint CellCentre(const CMetaSpriteStripView& strip, int32_t cell)
    {
        // Cells are taken as square with a gap of 2 pixels: at height 64, cell 2 starts at 2 * 66
        // = 132 and its centre is (164, 32).
        const int h = strip.CellHeight();
        return QPoint(cell * (h + 2) + h / 2, h / 2);
    }
    static void Mouse(CMetaSpriteStripView& strip, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // button is the one that caused the event, buttons those held after it, so a release
        // passes NoButton for the latter and a move for the former. sendEvent returns only once
        // the strip has handled the event.
        QMouseEvent event(type, QPointF(at), QPointF(strip.viewport()->mapToGlobal(at)), button, buttons, modifiers);
        QApplication::sendEvent(strip.viewport(), &event);
    }
    static void Click(CMetaSpriteStripView& strip, int32_t cell, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint at = CellCentre(strip, cell);
        Mouse(strip, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
        Mouse(strip, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    void RightClick(CMetaSpriteStripView& strip, int32_t cell, const char* choose)
    {
        // Set before the press because the popup runs inside the events sent below. A null choose
        // dismisses the popup.
        popupChoice = choose ? std::optional<std::string>(choose) : std::nullopt;
        Mouse(strip, QEvent::MouseButtonPress, CellCentre(strip, cell), Qt::RightButton, Qt::RightButton);
        Mouse(strip, QEvent::MouseButtonRelease, CellCentre(strip, cell), Qt::RightButton, Qt::NoButton);
    }
    // Presses on a selected cell of from and drags it; the drop lands on cell of to (through the
    // drag runner, which gives the drop events to the target strip).
    void Drag(CMetaSpriteStripView& from, int32_t cell, CMetaSpriteStripView& to, int32_t targetCell)
    {
        // The drag runner is called inside the move event, so the target must be known by then. It
        // is cleared afterwards, and a drag started in any other way ends as ignored.
        dropTarget = &to;
        dropAt = CellCentre(to, targetCell);
        const QPoint at = CellCentre(from, cell);
        Mouse(from, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        // One pixel beyond the start distance: with a distance of 10 the pointer moves 11 to the
        // right. No release follows, as the runner has already delivered the drop.
        Mouse(from, QEvent::MouseMove, at + QPoint(QApplication::startDragDistance() + 1, 0), Qt::NoButton, Qt::LeftButton);
        dropTarget = nullptr;
    }

    // Logs every item's text, then returns the action whose whole text equals popupChoice,
    // including any tab and shortcut in it. Null, for no choice or no match, counts as dismissing
    // the popup.
    QAction* Pick(QMenu& menu)
    {
        std::vector<std::string> items;
        QAction* chosen = nullptr;
        for (QAction* action : menu.actions()) {
            items.push_back(action->text().toStdString());
            if (popupChoice && action->text().toStdString() == *popupChoice) chosen = action;
        }
        popups.push_back(items);
        return chosen;
    }

    Qt::DropAction DeliverDrop(QDrag& drag, Qt::DropActions actions)
    {
        // Logged before the target is checked, so drags that go nowhere are counted too.
        dragsStarted.push_back(CMetaSpriteStripView::DragSourceMode());
        if (!dropTarget) return Qt::IgnoreAction;
        QWidget* viewport = dropTarget->viewport();
        QDragEnterEvent enter(dropAt, actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        // A target that refuses the enter event gets neither move nor drop, as in a real drag, and
        // adds nothing to enterFeedback.
        if (!enter.isAccepted()) return Qt::IgnoreAction;
        enterFeedback.push_back(enter.dropAction());
        QDragMoveEvent move(dropAt, actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        // NoButton, because letting go of the button is what makes the drop.
        QDropEvent drop(QPointF(dropAt), actions, drag.mimeData(), Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }

    std::unique_ptr<CMainViewMetaSprites> page;
    std::unique_ptr<CSpriteBank> bank;
    std::deque<CAnsweringMapPage::Answer> dialogAnswers;
    std::vector<std::string> dialogTitles;
    // Not used up by a popup: it holds until the next RightClick or assignment replaces it.
    std::optional<std::string> popupChoice;
    std::vector<std::vector<std::string>> popups;
    std::vector<int32_t> dragsStarted;
    std::vector<Qt::DropAction> enterFeedback;
    CMetaSpriteStripView* dropTarget = nullptr;
    QPoint dropAt;
    CQueuedSpeedDialogs speeds;
    // Declared after speeds, which it points to, so it is destroyed first.
    CScopedSpeedDialogService scopedSpeeds{&speeds};

private:
    ModalDialogRunner previousDialogs;
    CMetaSpriteStripView::PopupRunner previousStripPopup;
    CElementTreeView::PopupRunner previousTreePopup;
    CMetaSpriteStripView::DragRunner previousDrag;
};
