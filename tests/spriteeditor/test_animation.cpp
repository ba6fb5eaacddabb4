// Animations, their entries, command frames and the shared items that outlive undo.
#include "foundation/shared_item_registry.h"
#include "spriteeditor/animation_entry.h"
#include "spriteeditor/meta_sprite_animation.h"
#include "spriteeditor/meta_sprite_frame.h"
#include "spriteeditor/set_speed_command_frame.h"
#include "spriteeditor/speed_dialog_service.h"
#include "tests/support/service_scope_helpers.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>

namespace {

// A command frame that counts its deletions.
class CCountedCommandFrame : public CCommandFrame
{
public:
    explicit CCountedCommandFrame(int* deletions) : m_deletions(deletions) {}
    ~CCountedCommandFrame() override { ++*m_deletions; }
    int32_t GetType() const override { return 7; }
    void Draw(QPainter&, int, int, int, int) const override {}

private:
    int* m_deletions;
};

// Answers the "Set speed" dialog from a queue: a value is OK with it, nullopt is Cancel.
class CScriptedSpeedDialog : public CSpeedDialogService
{
public:
    // Records the speed it was offered before answering. An empty queue cancels just as a nullopt
    // does, and on a cancel speed keeps the caller's value.
    bool AskSpeed(uint16_t& speed) override
    {
        shown.push_back(speed);
        if (answers.empty() || !answers.front()) {
            if (!answers.empty()) answers.pop_front();
            return false;
        }
        speed = *answers.front();
        answers.pop_front();
        return true;
    }
    std::deque<std::optional<uint16_t>> answers;
    std::vector<uint16_t> shown;
};

TEST(AnimationEntry, KindFlagsAndAnchorFollowWhatItHolds)
{
    CMetaSpriteFrame frame;
    CSetSpeedCommandFrame speed;
    CAnimationEntry entry;
    EXPECT_EQ(entry.GetKind(), CAnimationEntry::kEmpty);
    entry.SetFrame(nullptr);
    EXPECT_EQ(entry.GetKind(), CAnimationEntry::kEmpty);
    entry.SetFrame(&frame);
    EXPECT_EQ(entry.GetKind(), CAnimationEntry::kSpriteFrame);
    EXPECT_EQ(entry.GetFlags(), CAnimationEntry::kShownFlag);
    EXPECT_EQ(entry.GetFrame(), &frame);
    EXPECT_EQ(entry.GetCommandFrame(), nullptr);
    entry.SetAnchor(3);
    // A null frame leaves the anchor alone, while setting a real frame resets it to 0, even when
    // it is the frame set before.
    entry.SetFrame(nullptr);
    EXPECT_EQ(entry.GetAnchor(), 3);
    entry.SetFrame(&frame);
    EXPECT_EQ(entry.GetAnchor(), 0);
    // An entry holds one kind at a time: the command frame takes the place of the sprite frame and
    // clears the shown flag.
    entry.SetCommandFrame(&speed);
    EXPECT_EQ(entry.GetKind(), CAnimationEntry::kCommandFrame);
    EXPECT_EQ(entry.GetFlags(), 0u);
    EXPECT_EQ(entry.GetFrame(), nullptr);
    EXPECT_EQ(entry.GetCommandFrame(), &speed);

    CAnimationEntry copy;
    entry.SetAnchor(2);
    // The copy points to the same command frame and takes the anchor along. Copying from null,
    // below, changes nothing.
    copy.CopyFrom(&entry);
    EXPECT_EQ(copy.GetKind(), CAnimationEntry::kCommandFrame);
    EXPECT_EQ(copy.GetCommandFrame(), &speed);
    EXPECT_EQ(copy.GetAnchor(), 2);
    copy.CopyFrom(nullptr);
    EXPECT_EQ(copy.GetCommandFrame(), &speed);
}

TEST(Animation, SignedIndicesOverTheEntries)
{
    CMetaSpriteAnimation animation("Walk");
    EXPECT_EQ(animation.GetSpeed(), 100);
    EXPECT_EQ(animation.GetName(), "Walk");
    CAnimationEntry* e[3];
    // The loop variable is a reference to the pointer, so e keeps each new entry for the checks
    // below. Position -1 appends, which gives the order e[0], e[1], e[2].
    for (auto*& entry : e) {
        entry = new CAnimationEntry();
        ASSERT_TRUE(animation.Insert(entry, 1, -1));
    }
    EXPECT_EQ(animation.Get(-1), nullptr);
    EXPECT_EQ(animation.Get(3), nullptr);
    EXPECT_TRUE(animation.Move(0, -1)); // to the end
    EXPECT_EQ(animation.Get(2), e[0]);
    // As a destination -1 means the end, but as a source it names no entry and is refused.
    EXPECT_FALSE(animation.Move(-1, 0));
    EXPECT_FALSE(animation.RemoveAt(-1));
    EXPECT_TRUE(animation.Remove(e[1]));
    EXPECT_FALSE(animation.Remove(e[1]));
    EXPECT_EQ(animation.GetEntryCount(), 2);
}

TEST(Animation, TheLastOneToGoFreesTheSharedCommandFrames)
{
    // The instance count is global: an animation left over from another test would keep the shared
    // items alive and spoil the counts below.
    ASSERT_EQ(AnimationInstanceCount(), 0u);
    int deletions = 0;
    auto* used = new CCountedCommandFrame(&deletions);
    auto* unused = new CCountedCommandFrame(&deletions); // referenced by no entry any more
    auto first = std::make_unique<CMetaSpriteAnimation>("A");
    auto second = std::make_unique<CMetaSpriteAnimation>("B");
    ASSERT_TRUE(RegisterSharedItem(used));
    ASSERT_TRUE(RegisterSharedItem(unused));
    auto* entry = new CAnimationEntry();
    entry->SetCommandFrame(used);
    ASSERT_TRUE(second->Insert(entry, 1, -1));
    // One animation is still alive, so nothing is freed yet, not even the command frame that no
    // entry refers to.
    first.reset();
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(SharedItemCount(), 2u);
    // The last animation takes all registered items with it, whether an entry used them or not.
    second.reset();
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(SharedItemCount(), 0u);
    EXPECT_EQ(AnimationInstanceCount(), 0u);
}

TEST(SetSpeedCommandFrame, EditParametersAsksForTheSpeed)
{
    CScriptedSpeedDialog dialog;
    CScopedSpeedDialogService scoped(&dialog);
    CSetSpeedCommandFrame frame;
    EXPECT_EQ(frame.GetType(), 0);
    EXPECT_EQ(frame.GetSpeed(), 100);
    dialog.answers = {uint16_t(16), std::nullopt, uint16_t(65535)};
    EXPECT_TRUE(frame.EditParameters());
    EXPECT_EQ(frame.GetSpeed(), 16);
    EXPECT_FALSE(frame.EditParameters()); // Cancel
    EXPECT_EQ(frame.GetSpeed(), 16);
    EXPECT_TRUE(frame.EditParameters());
    EXPECT_EQ(frame.GetSpeed(), 65535);
    // Each question offers the current speed. The third offers 16 again, because the cancelled
    // second one changed nothing.
    EXPECT_EQ(dialog.shown, (std::vector<uint16_t>{100, 16, 16}));

    // Without a dialog (qmtool, tests) the question is cancelled.
    CScopedSpeedDialogService none(nullptr);
    EXPECT_FALSE(frame.EditParameters());
    EXPECT_EQ(frame.GetSpeed(), 65535);
}

TEST(SetSpeedCommandFrame, CommandFramesWithoutParametersSaySo)
{
    CTestServices services;
    int deletions = 0;
    // This class does not override EditParameters, so the base class answers: it returns false and
    // tells the user.
    CCountedCommandFrame frame(&deletions);
    EXPECT_FALSE(frame.EditParameters());
    EXPECT_EQ(services.messages.Last().text, "No parameters.");
}

// Drawn through a real painter: an orange cell, "Speed" and "<speed> ms" in black over it.
TEST(SetSpeedCommandFrame, DrawsAnOrangeCellWithItsLabel)
{
    QImage image(100, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    CSetSpeedCommandFrame frame;
    frame.SetSpeed(250);
    {
        // The block ends the painter before the pixels are read from the image.
        QPainter painter(&image);
        painter.setPen(Qt::red);
        frame.Draw(painter, 10, 5, 80, 48);
        EXPECT_EQ(painter.pen().color(), QColor(Qt::red)); // the painter's colours come back
    }
    const QRgb orange = qRgb(255, 124, 0);
    // The cell covers x from 10 to 89 and y from 5 to 52: the far edges, 10 + 80 = 90 and 5 + 48 =
    // 53, are already outside.
    EXPECT_EQ(image.pixel(9, 5), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(10, 5), orange);
    EXPECT_EQ(image.pixel(89, 52), orange);
    EXPECT_EQ(image.pixel(90, 52), qRgb(255, 255, 255));
    // Text pixels (dark) lie in the two lines right of x + 4, and nowhere else.
    auto darkIn = [&](int left, int top, int right, int bottom) {
        int dark = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) dark += qGray(image.pixel(x, y)) < 100;
        return dark;
    };
    EXPECT_GT(darkIn(14, 5, 90, 21), 0);  // "Speed"
    EXPECT_GT(darkIn(14, 21, 90, 45), 0); // "250 ms"
    EXPECT_EQ(darkIn(10, 5, 14, 53), 0);
    EXPECT_EQ(darkIn(0, 0, 100, 5) + darkIn(90, 0, 100, 60) + darkIn(0, 53, 100, 60), 0);
}

} // namespace
