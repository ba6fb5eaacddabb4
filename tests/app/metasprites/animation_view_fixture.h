#pragma once
// The animation view on a stand-in of the MetaSprites page, over a bank with two real sprite sheets
// imported (six frames), with a clock of the test's own for playback and a scripted "Frames
// selection" question, so that nothing waits for time or for a person.
#include "app/metasprites/animation_play_bar.h"
#include "app/metasprites/animation_tool_panel.h"
#include "app/metasprites/frame_scroll_bar.h"
#include "app/metasprites/frames_selection_dialog.h"
#include "app/metasprites/meta_sprite_animation_view.h"
#include "app/metasprites/meta_sprite_notice_event.h"
#include "app/shell/window_timers.h"
#include "history/workspace_history.h"
#include "spriteeditor/animation_entry.h"
#include "spriteeditor/meta_sprite_animation.h"
#include "spriteeditor/meta_sprite_frame.h"
#include "spriteeditor/set_speed_command_frame.h"
#include "spriteeditor/sprite_bank.h"
#include "tests/support/service_scope_helpers.h"
#include "tests/support/temp_dir_helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A notice as a pane received it.
struct ReceivedNotice
{
    int32_t notice;
    int32_t wParam;
    bool operator==(const ReceivedNotice&) const = default;
};

// A pane that records the notices reaching it (the animation strip's place on the real page).
class CNoticeRecorder : public QWidget
{
public:
    using QWidget::QWidget;
    std::vector<ReceivedNotice> received;

protected:
    bool event(QEvent* event) override
    {
        if (const int32_t notice = CMetaSpriteNoticeEvent::NoticeOf(event)) {
            received.push_back({notice, static_cast<CMetaSpriteNoticeEvent*>(event)->WParam()});
            return true;
        }
        return QWidget::event(event);
    }
};

// The page as the panes see it: notices are posted to every widget below it, depth first, and
// recorded.
class CTestMetaSpritePage : public QWidget, public CMetaSpritePage
{
public:
    void PostToPanes(int32_t notice, int32_t wParam) override
    {
        posted.push_back({notice, wParam});
        PostBelow(this, notice, wParam);
    }
    void UpdateSpriteStrips() override {}
    void RefreshFromBank() override {}

    std::vector<ReceivedNotice> posted;

private:
    static void PostBelow(QWidget* root, int32_t notice, int32_t wParam)
    {
        for (QObject* child : root->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (!widget) continue;
            QCoreApplication::postEvent(widget, new CMetaSpriteNoticeEvent(notice, wParam));
            PostBelow(widget, notice, wParam);
        }
    }
};

// Timers on a clock that moves only when the test says so.
class CFakeWindowTimers : public CWindowTimers
{
public:
    bool SetTimer(int32_t id, uint32_t ms) override
    {
        starts.push_back({now, ms});
        if (refuse) return false;
        timers[id] = {ms, now + ms};
        return true;
    }
    void KillTimer(int32_t id) override { timers.erase(id); }
    bool IsRunning(int32_t id) const { return timers.count(id) != 0; }

    // Moves the clock to `until`, ticking every timer that falls due on the way, in time order.
    void AdvanceTo(int64_t until, const std::function<void(int32_t)>& tick)
    {
        for (;;) {
            auto due = timers.end();
            for (auto it = timers.begin(); it != timers.end(); ++it)
                if (it->second.due <= until && (due == timers.end() || it->second.due < due->second.due)) due = it;
            if (due == timers.end()) break;
            now = due->second.due;
            due->second.due = now + due->second.period; // a restart inside the tick replaces it
            tick(due->first);
        }
        now = until;
    }

    struct Start
    {
        int64_t at;
        uint32_t ms;
        bool operator==(const Start&) const = default;
    };
    struct Timer
    {
        uint32_t period;
        int64_t due;
    };
    int64_t now = 0;
    bool refuse = false;
    std::vector<Start> starts;
    std::map<int32_t, Timer> timers;
};

// Answers the "Frames selection" question from a script: each answer a choice, or Cancel (nullopt);
// an empty script cancels. Records the choice each question opened with.
class CScriptedFramesSelection : public CFramesSelectionService
{
public:
    bool AskTargetFrames(int32_t& choice) override
    {
        opened.push_back(choice);
        if (answers.empty()) return false;
        const std::optional<int32_t> answer = answers.front();
        answers.pop_front();
        if (!answer) return false;
        choice = *answer;
        return true;
    }
    std::deque<std::optional<int32_t>> answers;
    std::vector<int32_t> opened;
};

class AnimationViewFixture : public ::testing::Test, protected CTestServices
{
protected:
    // The drawing area of the view: 300 x 240 pixels.
    static constexpr int kAreaWidth = 300;
    static constexpr int kAreaHeight = 240;

    void SetUp() override
    {
        GetWorkspaceHistory().RemoveAll();
        CFramesSelectionDialog::RememberChoice(CFramesSelectionService::kAllFrames);
        bank = std::make_unique<CSpriteBank>(nullptr);
        SetApplicationSpriteBank(bank.get());
        // Two sheets: heroes.png and the same picture under another name give six frames.
        const std::string heroes = TestDataPath("spriteeditor/heroes.png");
        const std::string villains = dir.Path("villains.png");
        std::filesystem::copy_file(heroes, villains);
        ASSERT_TRUE(bank->ImportSpriteSheet(heroes.c_str()));
        ASSERT_TRUE(bank->ImportSpriteSheet(villains.c_str()));
        ASSERT_EQ(bank->GetFrameCount(), 6);

        page = std::make_unique<CTestMetaSpritePage>();
        recorder = new CNoticeRecorder(page.get());
        view = new CMetaSpriteAnimationView(page.get(), page.get());
        const QSize size(kAreaWidth + CAnimationToolPanel::kWidth + 4, kAreaHeight + CAnimationPlayBar::kHeight);
        view->setGeometry(QRect(QPoint(0, 0), size));
        page->resize(size);
        view->SetWindowTimers(&timers);
        view->SetFramesSelectionService(&frames);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        Deliver();
    }

    void TearDown() override
    {
        if (view) QTest::mouseRelease(view, Qt::LeftButton); // no button stays down for the next test
        GetWorkspaceHistory().RemoveAll();
        page.reset();
        QCoreApplication::sendPostedEvents();
        SetApplicationSpriteBank(nullptr);
        bank.reset();
    }

    static void Deliver() { QCoreApplication::sendPostedEvents(); }

    // A new current animation named name whose entries show the bank's frames of the given
    // indices (-1: a <SetSpeed> entry of the next speed in speeds).
    CMetaSpriteAnimation* MakeAnimation(const std::string& name, const std::vector<int>& frames,
                                        const std::vector<uint16_t>& speeds = {})
    {
        auto* animation = new CMetaSpriteAnimation(name);
        size_t speed = 0;
        for (int f : frames) {
            auto* entry = new CAnimationEntry;
            if (f >= 0) {
                entry->SetFrame(bank->GetFrame(f));
            } else {
                auto& command = commandFrames.emplace_back(std::make_unique<CSetSpeedCommandFrame>());
                command->SetSpeed(speeds.at(speed++));
                entry->SetCommandFrame(command.get());
            }
            animation->Insert(entry, 1, -1);
        }
        bank->InsertAnimation(animation, 1, -1);
        bank->SetCurrentAnimation(animation);
        // The bank has no page to tell; the view hears of it as the page would tell it.
        page->PostToPanes(WM_SPRITE_ANIMATION_CHANGED, 0);
        Deliver();
        return animation;
    }

    // Shows entry index as the strips would ask for it.
    void SelectEntry(int32_t index)
    {
        page->PostToPanes(WM_SPRITE_SELECT_ENTRY, index);
        Deliver();
    }

    // The hotspots of frame f as points.
    std::vector<QPoint> HotSpots(int f) const
    {
        std::vector<QPoint> points;
        const CMetaSpriteFrame* frame = bank->GetFrame(f);
        for (int32_t i = 0; i < frame->GetHotSpotCount(); ++i) {
            int32_t x = 0, y = 0;
            frame->GetHotSpot(i, &x, &y);
            points.emplace_back(x, y);
        }
        return points;
    }
    // Gives every frame the hotspots h1 .. hn after its own (0, 0).
    void AddHotSpotsToEveryFrame(const std::vector<QPoint>& points)
    {
        for (int f = 0; f < bank->GetFrameCount(); ++f)
            for (QPoint p : points) ASSERT_TRUE(bank->GetFrame(f)->AddHotSpot(int16_t(p.x()), int16_t(p.y())));
    }

    // Screen point inside the marker of a hotspot at frame point p (2 pixels in from its corner).
    QPoint Inside(QPoint p) const { return view->FrameToScreen(p) + QPoint(2, 2); }

    // The tool of that id, checked as a click on its button checks it.
    void UseTool(int32_t id) { view->ToolPanel()->Button(id)->click(); }

    static void Click(QWidget& w, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                      Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseMove(&w, at);
        QTest::mousePress(&w, button, modifiers, at);
        QTest::mouseRelease(&w, button, modifiers, at);
        Deliver();
    }
    static void Drag(QWidget& w, const std::vector<QPoint>& path, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseMove(&w, path.front());
        QTest::mousePress(&w, button, modifiers, path.front());
        for (size_t i = 1; i < path.size(); ++i) QTest::mouseMove(&w, path[i]);
        QTest::mouseRelease(&w, button, modifiers, path.back());
        Deliver();
    }
    static void Key(QWidget& w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&w, key, modifiers);
        Deliver();
    }

    // What the view shows now, as pixels.
    QImage Shown() const
    {
        Deliver();
        return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Ticks the playback clock on to `until`.
    void AdvanceTo(int64_t until)
    {
        timers.AdvanceTo(until, [this](int32_t id) { view->OnTimer(id); });
        Deliver();
    }

    CTestTempDir dir;
    std::vector<std::unique_ptr<CSetSpeedCommandFrame>> commandFrames;
    std::unique_ptr<CSpriteBank> bank;
    CFakeWindowTimers timers;
    CScriptedFramesSelection frames;
    std::unique_ptr<CTestMetaSpritePage> page;
    CNoticeRecorder* recorder = nullptr;
    CMetaSpriteAnimationView* view = nullptr;
};
