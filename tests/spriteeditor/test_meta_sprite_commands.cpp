// The metasprite commands, run through the application's history as the panes run them.
#include "foundation/shared_item_registry.h"
#include "history/workspace_history.h"
#include "spriteeditor/add_command_frame_command.h"
#include "spriteeditor/add_hot_spot_command.h"
#include "spriteeditor/add_sprite_frames_command.h"
#include "spriteeditor/delete_animation_frames_command.h"
#include "spriteeditor/delete_hot_spots_command.h"
#include "spriteeditor/move_animation_frames_command.h"
#include "spriteeditor/move_hot_spots_command.h"
#include "spriteeditor/set_anchor_command.h"
#include "spriteeditor/set_speed_command.h"
#include "spriteeditor/set_speed_command_frame.h"
#include "tests/spriteeditor/sprite_test_support.h"

#include <functional>
#include <memory>
#include <sstream>

namespace {

using Indices = std::vector<int32_t>;

// Gives each test a bank of eight frames, e0 to e7, and one animation named "Walk". A test lays
// out entries with SetEntries, runs a command and compares the state as text, which makes an order
// or a hotspot list readable in a table. Commands find the animation by its name, while the
// helpers use the pointer and so still work after a rename.
class CommandTest : public SpriteBankTest
{
public: // the case tables read the state through the fixture
    CommandTest()
    {
        for (int i = 0; i < 8; ++i) EXPECT_TRUE(bank.InsertFrame(new CMetaSpriteFrame(), 1, -1));
        animation = new CMetaSpriteAnimation("Walk");
        EXPECT_TRUE(bank.InsertAnimation(animation, 1, -1));
    }

    // Entries showing the bank's frames of those indices; -1 stands for a <SetSpeed> entry. Every
    // frame of the bank is back to its one hotspot (0, 0).
    void SetEntries(const Indices& frames)
    {
        for (int32_t f = 0; f < bank.GetFrameCount(); ++f) {
            // Removing number 1 again and again leaves hotspot 0 in place, and that one is then
            // put back to (0, 0) because an earlier case may have shifted it.
            CMetaSpriteFrame* frame = bank.GetFrame(f);
            while (frame->GetHotSpotCount() > 1) frame->RemoveHotSpotAt(1);
            frame->SetHotSpot(0, 0, 0);
        }
        // Anchors belong to the entries, so dropping the entries also drops the anchors of the
        // previous case.
        animation->RemoveAll();
        for (int32_t f : frames) {
            auto* entry = new CAnimationEntry();
            if (f >= 0) {
                entry->SetFrame(bank.GetFrame(f));
            } else {
                auto* speed = new CSetSpeedCommandFrame();
                // An entry only points to its command frame. The registry keeps the frame alive
                // and frees it when the last animation goes.
                EXPECT_TRUE(RegisterSharedItem(speed));
                entry->SetCommandFrame(speed);
            }
            EXPECT_TRUE(animation->Insert(entry, 1, -1));
        }
    }
    // "e<frame index>" per sprite-frame entry, "S" per command entry.
    std::string Entries() const
    {
        std::string text;
        for (int32_t i = 0; i < animation->GetEntryCount(); ++i) {
            const CAnimationEntry* e = animation->Get(i);
            // The number is the frame's index in the bank, not the entry's position, so the text
            // shows where each frame has moved to. An entry without a sprite frame is written as
            // "S", whatever command it holds.
            text += (i ? " " : "") + (e->GetFrame() ? "e" + std::to_string(bank.FindFrame(e->GetFrame())) : std::string("S"));
        }
        return text;
    }
    // The hotspots of frame f as "(x,y)..." text.
    std::string HotSpots(int32_t f) const
    {
        std::string text;
        const CMetaSpriteFrame* frame = bank.GetFrame(f);
        for (int32_t i = 0; i < frame->GetHotSpotCount(); ++i) {
            int32_t x = 0, y = 0;
            frame->GetHotSpot(i, &x, &y);
            text += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
        }
        return text;
    }
    // Gives frame f the hotspots (10,0), (11,0), ... after its (0,0): h0..h<count-1>.
    void NumberHotSpots(int32_t f, int count)
    {
        // Starts at 1 because the frame already has hotspot 0. A count of 3 adds (11,0) and
        // (12,0), so x - 10 is the original number of an added hotspot. The frame must have just
        // its one hotspot beforehand, as SetEntries leaves it.
        for (int i = 1; i < count; ++i) EXPECT_TRUE(bank.GetFrame(f)->AddHotSpot(int16_t(10 + i), 0));
    }
    // The text HotSpots gives when the hotspots with these original numbers are left, in this
    // order: {0, 2} becomes "(0,0)(12,0)".
    static std::string H(const Indices& numbers)
    {
        std::string text;
        for (int32_t n : numbers) text += n == 0 ? "(0,0)" : "(" + std::to_string(10 + n) + ",0)";
        return text;
    }

    // Runs the command through the history: Do, then Undo and Redo, checking the state after each.
    void DoUndoRedo(CEditCommand* command, const std::function<std::string()>& state, const std::string& after,
                    const std::string& what)
    {
        const std::string before = state();
        // The history keeps a command that succeeded, so it is not deleted here. A failing ASSERT
        // returns from this helper only, and the calling test goes on with its next case.
        ASSERT_EQ(GetWorkspaceHistory().Do(command, 1), 1) << what;
        EXPECT_EQ(state(), after) << what << ": execute";
        ASSERT_EQ(GetWorkspaceHistory().Undo(), 1) << what;
        EXPECT_EQ(state(), before) << what << ": undo";
        ASSERT_EQ(GetWorkspaceHistory().Redo(), 1) << what;
        EXPECT_EQ(state(), after) << what << ": redo";
        // Drops the command before the next case replaces the entries it worked on, and leaves the
        // next Undo nothing older to find.
        GetWorkspaceHistory().RemoveAll();
    }

    CRecordingMetaSpriteView view{&page};
    CMetaSpriteAnimation* animation = nullptr;
};

TEST_F(CommandTest, MoveAnimationFramesKeepsTheBlockTogether)
{
    struct Case
    {
        const char* what;
        Indices entries;
        int32_t target;
        const char* after;
    };
    // Forward moves put the last entry of the block on the target: {1, 2} to 4 starts the block at
    // 4 - 2 + 1 = 3 among the entries that stay, e0 e3 e4 e5. {0, 2, 3} to 1 would start at -1 and
    // is held at 0. A block whose first entry lies behind the target starts on the target itself.
    // A target that is one of the selected entries changes nothing, but still counts as success.
    const Case cases[] = {
        {"forward: the block ends at the target", {1, 2}, 4, "e0 e3 e4 e1 e2 e5"},
        {"backward: the block starts at the target", {3, 4}, 1, "e0 e3 e4 e1 e2 e5"},
        {"the cell after the last entry: to the end", {1, 3}, 6, "e0 e2 e4 e5 e1 e3"},
        {"one entry forward", {0}, 2, "e1 e2 e0 e3 e4 e5"},
        {"one entry to the front", {5}, 0, "e5 e0 e1 e2 e3 e4"},
        {"target on the first selected entry: nothing moves", {2, 4}, 2, "e0 e1 e2 e3 e4 e5"},
        {"no entries: nothing moves", {}, 3, "e0 e1 e2 e3 e4 e5"},
        {"selected entries on both sides of the target move as one block", {1, 5}, 3, "e0 e2 e1 e5 e3 e4"},
        {"a block that cannot end at the target starts at 0", {0, 2, 3}, 1, "e0 e2 e3 e1 e4 e5"},
        {"a selection dropped onto one of its own entries: nothing moves", {1, 2, 3}, 2, "e0 e1 e2 e3 e4 e5"},
        {"onto its last entry: nothing moves either", {1, 3}, 3, "e0 e1 e2 e3 e4 e5"},
    };
    for (const Case& c : cases) {
        // The redo leaves the moved order behind, so each case lays its entries out afresh.
        SetEntries({0, 1, 2, 3, 4, 5});
        DoUndoRedo(new CMoveAnimationFramesCommand(&view, c.entries.data(), int32_t(c.entries.size()), "Walk", c.target),
                   [&] { return Entries(); }, c.after, c.what);
    }
    // An entry index that is not there moves nothing.
    SetEntries({0, 1, 2});
    // Index 1 exists and 7 does not. The command checks the whole selection and does not move the
    // valid part alone.
    const Indices bad = {1, 7};
    CMoveAnimationFramesCommand command(&view, bad.data(), 2, "Walk", 0);
    EXPECT_EQ(command.Execute(), 0);
    EXPECT_EQ(Entries(), "e0 e1 e2");
}

TEST_F(CommandTest, DeleteAnimationFramesPutsThemBackAtTheirIndices)
{
    SetEntries({0, 1, -1, 3, 4});
    // An anchor on one of the doomed entries shows that undo brings back what the entry held, not
    // just its frame.
    animation->Get(3)->SetAnchor(2);
    const Indices entries = {1, 2, 3};
    DoUndoRedo(new CDeleteAnimationFramesCommand(&view, entries.data(), 3, "Walk"), [&] {
        // Reads the anchor of entry 3 while all five entries are there. After the delete only e0
        // and e4 are left, and entry 1 is read instead, so the index stays in range.
        return Entries() + " anchor " + std::to_string(animation->Get(animation->GetEntryCount() > 3 ? 3 : 1)->GetAnchor());
    }, "e0 e4 anchor 0", "entries 1 to 3");

    SetEntries({0, 1, 2, 3, 4});
    // These entries are not neighbours. With both gone e4 stands at 2, and undo has to bring e1
    // back to 1 and e3 back to 3.
    const Indices doomed = {1, 3};
    DoUndoRedo(new CDeleteAnimationFramesCommand(&view, doomed.data(), 2, "Walk"), [&] { return Entries(); }, "e0 e2 e4",
               "entries 1 and 3");

    // An index past the end removes nothing.
    SetEntries({0, 1, 2, 3, 4});
    // With five entries the last index is 4. Entry 0 stays as well, although its index is valid.
    const Indices bad = {0, 5};
    CDeleteAnimationFramesCommand command(&view, bad.data(), 2, "Walk");
    EXPECT_EQ(command.Execute(), 0);
    EXPECT_EQ(Entries(), "e0 e1 e2 e3 e4");
}

TEST_F(CommandTest, AddSpriteFramesInsertsInTheGivenOrder)
{
    struct Case
    {
        const char* what;
        Indices frames;
        int32_t position;
        const char* after;
    };
    // A position past the end is cut down to the entry count: 9 becomes 2 here, and undo has to
    // remove from 2, not from 9. Adding no frames is a success that changes nothing, since
    // DoUndoRedo requires Do to return 1.
    const Case cases[] = {
        {"two frames at the cursor", {0, 2}, 1, "e5 e0 e2 e6"},
        {"in the order given", {2, 0}, 0, "e2 e0 e5 e6"},
        {"at the end", {7}, 2, "e5 e6 e7"},
        {"past the end: at the end, and undone from there", {3, 4}, 9, "e5 e6 e3 e4"},
        {"nothing", {}, 1, "e5 e6"},
    };
    for (const Case& c : cases) {
        SetEntries({5, 6});
        DoUndoRedo(new CAddSpriteFramesCommand(&view, c.frames.data(), int32_t(c.frames.size()), "Walk", c.position),
                   [&] { return Entries(); }, c.after, c.what);
    }
    // The bank's frames are numbered 0 to 7, so 8 is missing. Frame 1 is not inserted on its own.
    const Indices missing = {1, 8};
    CAddSpriteFramesCommand command(&view, missing.data(), 2, "Walk", 0);
    EXPECT_EQ(command.Execute(), 0);
    EXPECT_EQ(Entries(), "e5 e6");
    // A null array with a count of 2 makes the command fail instead of being read.
    CAddSpriteFramesCommand noArray(&view, nullptr, 2, "Walk", 0);
    EXPECT_EQ(noArray.Execute(), 0);
    const Indices frames = {1};
    CAddSpriteFramesCommand entryShown(&view, frames.data(), 1, "Walk", 0);
    ASSERT_EQ(entryShown.Execute(), 1);
    EXPECT_EQ(animation->Get(0)->GetFlags(), CAnimationEntry::kShownFlag);
}

TEST_F(CommandTest, AddCommandFrameKeepsTheCommandFrameAliveAcrossUndo)
{
    SetEntries({0, 1});
    auto* speed = new CSetSpeedCommandFrame();
    DoUndoRedo(new CAddCommandFrameCommand(&view, speed, "Walk", 1), [&] { return Entries(); }, "e0 S e1",
               "a <SetSpeed> between two frames");
    // The history is empty by now and the command with it, yet the registry still knows the
    // command frame. The test did not register it, so the command did. The redo also put the same
    // object back into the entry, not a copy.
    EXPECT_TRUE(IsSharedItemRegistered(speed));
    EXPECT_EQ(animation->Get(1)->GetCommandFrame(), speed);
    EXPECT_EQ(animation->Get(1)->GetFlags(), 0u);

    // Past the end it goes to the end, and undo takes it from there.
    auto* last = new CSetSpeedCommandFrame();
    // The animation has three entries, so position 10 becomes 3.
    DoUndoRedo(new CAddCommandFrameCommand(&view, last, "Walk", 10), [&] { return Entries(); }, "e0 S e1 S",
               "past the end");

    CAddCommandFrameCommand none(&view, nullptr, "Walk", 0);
    EXPECT_EQ(none.Execute(), 0);
    // Undo refuses an entry that does not hold its command frame.
    auto* other = new CSetSpeedCommandFrame();
    CAddCommandFrameCommand moved(&view, other, "Walk", 0);
    ASSERT_EQ(moved.Execute(), 1);
    // Puts e0 at index 0, where the command had inserted its own entry. Undo looks there, does not
    // find its command frame and returns 0 instead of removing the wrong entry.
    ASSERT_TRUE(animation->Move(0, 1));
    EXPECT_EQ(moved.Undo(), 0);
    // The commands report failure by their return value alone. Messages come from
    // RunMetaSpriteCommand, which is not used here.
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(CommandTest, AddHotSpotGoesToEveryFrameEntry)
{
    struct Case
    {
        const char* what;
        Indices entries;
        std::function<std::string(CommandTest&)> state;
        const char* after;
    };
    // Hotspots belong to the frame, not to the entry. Entries 0 and 2 of the second case share
    // frame 0, which therefore gets (5,7) twice, and undo has to take both away. An animation with
    // only command entries is a success without effect.
    const Case cases[] = {
        {"frames around a <SetSpeed>", {0, -1, 1}, [](CommandTest& t) { return t.HotSpots(0) + " " + t.HotSpots(1); },
         "(0,0)(5,7) (0,0)(5,7)"},
        {"a frame used twice gets it twice", {0, 2, 0}, [](CommandTest& t) { return t.HotSpots(0) + " " + t.HotSpots(2); },
         "(0,0)(5,7)(5,7) (0,0)(5,7)"},
        {"no frame entries: nothing to do", {-1}, [](CommandTest& t) { return t.HotSpots(0); }, "(0,0)"},
    };
    for (const Case& c : cases) {
        SetEntries(c.entries);
        DoUndoRedo(new CAddHotSpotCommand(&view, "Walk", 5, 7), [&] { return c.state(*this); }, c.after, c.what);
    }
}

TEST_F(CommandTest, DeleteHotSpotsRestoresEveryHotSpotAtItsNumber)
{
    struct Case
    {
        const char* what;
        Indices entries;
        Indices hotSpots;
        int32_t first, last;
        int32_t anchor; // of entry `first` before the command
        std::function<std::string(CommandTest&)> state;
        std::string after;
    };
    auto frame0 = [](CommandTest& t) {
        return t.HotSpots(0) + " anchor " + std::to_string(t.animation->Get(0)->GetAnchor());
    };
    // The numbers mean the hotspots as they were before the command, in any order: {3, 1} of five
    // leaves 0, 2 and 4. An anchor above the removed ones moves down by their count, so 4 with {1,
    // 2} gone becomes 2, and an anchor that is itself removed falls back to 0. A frame that two
    // entries of the range share is handled once, since a second removal of number 1 would take
    // the former hotspot 2.
    const Case cases[] = {
        {"numbers 1 and 3 of five", {0}, {3, 1}, 0, 0, 0, frame0, H({0, 2, 4}) + " anchor 0"},
        {"the anchor removed: anchored on 0", {0}, {2}, 0, 0, 2, frame0, H({0, 1, 3, 4}) + " anchor 0"},
        {"a later anchor follows its hotspot", {0}, {1, 2}, 0, 0, 4, frame0, H({0, 3, 4}) + " anchor 2"},
        {"hotspot 0 itself", {0}, {0}, 0, 0, 0, frame0, H({1, 2, 3, 4}) + " anchor 0"},
        {"a range of three frames", {5, 0, 1, 2, 6}, {4}, 1, 3, 0,
         [](CommandTest& t) { return t.HotSpots(0) + " " + t.HotSpots(1) + " " + t.HotSpots(2) + " " + t.HotSpots(5); },
         H({0, 1, 2, 3}) + " " + H({0, 1, 2, 3}) + " " + H({0, 1, 2, 3}) + " " + H({0, 1, 2, 3, 4})},
        {"a frame twice in the range loses them once", {0, -1, 0}, {1}, 0, 2, 0, frame0, H({0, 2, 3, 4}) + " anchor 0"},
    };
    for (const Case& c : cases) {
        SetEntries(c.entries);
        // Frame 5 gets five hotspots too. It stands just before the range in the case with three
        // frames, so a removal that starts one entry early would show.
        for (int f : {0, 1, 2, 5}) NumberHotSpots(f, 5);
        // Set before the command runs, so that the state taken before it includes the anchor and
        // undo has to restore it.
        animation->Get(c.first)->SetAnchor(c.anchor);
        DoUndoRedo(new CDeleteHotSpotsCommand(&view, c.hotSpots.data(), int32_t(c.hotSpots.size()), "Walk", c.first, c.last),
                   [&] { return c.state(*this); }, c.after, c.what);
    }
}

TEST_F(CommandTest, DeleteHotSpotsThatCannotAllGoRemovesNone)
{
    struct Case
    {
        const char* what;
        Indices hotSpots;
        int32_t first, last;
    };
    // Frame 0 has the hotspots 0 to 2 and frame 1 has 0 to 3. Number 3 thus exists in only one of
    // the two, and {0, 1, 2} would leave frame 0 with none. A range has to lie within the two
    // entries and may not run backwards.
    const Case cases[] = {
        {"a number one frame lacks", {1, 3}, 0, 1},
        {"every hotspot of a frame", {0, 1, 2}, 0, 0},
        {"a range past the entries", {1}, 0, 3},
        {"a reversed range", {1}, 1, 0},
    };
    for (const Case& c : cases) {
        SetEntries({0, 1});
        NumberHotSpots(0, 3);
        NumberHotSpots(1, 4);
        // Both frames are compared, so a command that changed one before failing on the other
        // would be caught.
        const std::string before = HotSpots(0) + HotSpots(1);
        CDeleteHotSpotsCommand command(&view, c.hotSpots.data(), int32_t(c.hotSpots.size()), "Walk", c.first, c.last);
        EXPECT_EQ(command.Execute(), 0) << c.what;
        EXPECT_EQ(HotSpots(0) + HotSpots(1), before) << c.what;
    }
}

TEST_F(CommandTest, MoveHotSpotsShiftsAndShiftsBack)
{
    SetEntries({0, -1, 1, 0});
    NumberHotSpots(0, 3);
    NumberHotSpots(1, 2);
    // The shift is (3,-2). In frame 0 hotspot 0 goes to (3,-2) and hotspot 2 from (12,0) to
    // (15,-2), while hotspot 1 stays at (11,0). A number that a frame lacks is passed over here,
    // whereas a delete would fail on it.
    const Indices numbers = {2, 0};
    // Frame 1 has no hotspot 2: skipped there. Frame 0 stands twice in the range: shifted once.
    DoUndoRedo(new CMoveHotSpotsCommand(&view, numbers.data(), 2, 3, -2, "Walk", 0, 3),
               [&] { return HotSpots(0) + " " + HotSpots(1); }, "(3,-2)(11,0)(15,-2) (3,-2)(11,0)", "range 0..3");
    // Shifts wrap in 16 bits and unwrap on undo.
    SetEntries({0, -1, 1, 0});
    NumberHotSpots(1, 2);
    const Indices one = {1};
    // 11 + 32767 = 32778, which wraps to 32778 - 65536 = -32758. Undo subtracts 32767 and wraps
    // the other way, back to 11.
    DoUndoRedo(new CMoveHotSpotsCommand(&view, one.data(), 1, 32767, 0, "Walk", 2, 2), [&] { return HotSpots(1); },
               "(0,0)(-32758,0)", "wrapping");
}

// Every command finds its animation by name at each step; after a rename it is gone.
TEST_F(CommandTest, EveryCommandFailsWhenItsAnimationIsGone)
{
    const Indices one = {0};
    auto* speed = new CSetSpeedCommandFrame(); // never inserted: registered here so it is freed
    ASSERT_TRUE(RegisterSharedItem(speed));
    // Factories instead of finished commands: each one is made while the animation is still called
    // "Walk" and after its entries have been laid out.
    const std::vector<std::pair<const char*, std::function<CEditCommand*()>>> factories = {
        {"Add CommandFrame", [&] { return new CAddCommandFrameCommand(&view, speed, "Walk", 0); }},
        {"Add HotSpot", [&] { return new CAddHotSpotCommand(&view, "Walk", 1, 1); }},
        {"Add SpriteFrames", [&] { return new CAddSpriteFramesCommand(&view, one.data(), 1, "Walk", 0); }},
        {"Delete Animation Frames", [&] { return new CDeleteAnimationFramesCommand(&view, one.data(), 1, "Walk"); }},
        {"Delete HotSpots", [&] { return new CDeleteHotSpotsCommand(&view, one.data(), 1, "Walk", 0, 0); }},
        {"Move Animation Frames", [&] { return new CMoveAnimationFramesCommand(&view, one.data(), 1, "Walk", 1); }},
        {"Move HotSpots", [&] { return new CMoveHotSpotsCommand(&view, one.data(), 1, 1, 1, "Walk", 0, 0); }},
        {"Set Anchor", [&] { return new CSetAnchorCommand(&view, "Walk", 0, 1); }},
        {"Set Speed", [&] { return new CSetSpeedCommand(&view, "Walk", 2, 40); }},
    };
    for (const auto& [what, make] : factories) {
        // This layout has something for each row to act on: entry 2 is the <SetSpeed> that Set
        // Speed needs, and the second hotspot of frame 0 lets Set Anchor choose number 1.
        SetEntries({0, 1, -1});
        NumberHotSpots(0, 2);
        std::unique_ptr<CEditCommand> command(make());
        // The rename comes after the command was made, so a command that kept a pointer to the
        // animation would still succeed here.
        animation->SetName("Run");
        EXPECT_EQ(command->Execute(), 0) << what;
        EXPECT_EQ(command->Undo(), 0) << what;
        animation->SetName("WALK"); // names are compared ignoring case
        // The same command now works, so the failed Execute and Undo before it left nothing behind
        // that gets in its way.
        EXPECT_EQ(command->Execute(), 1) << what;
        EXPECT_EQ(command->Undo(), 1) << what;
        animation->SetName("Walk");
    }
}

TEST_F(CommandTest, CommandsRefreshTheirPaneAndTellThePage)
{
    using Notice = CRecordingMetaSpritePage::Notice;
    const Notice content{WM_SPRITE_CONTENT_CHANGED, 0};
    const Indices one = {1};
    const Indices bad = {9};
    struct Case
    {
        const char* what;
        std::function<CEditCommand*(CMetaSpriteView*)> make;
        std::vector<Notice> notices; // after Execute and Undo
        std::string name;
    };
    // Commands that change the entries send a content notice, even when they fail. Hotspot
    // commands on a single entry, and the anchor command, ask the page to select that entry.
    // Hotspot commands on a longer range, and Add HotSpot, tell the page nothing. Each expected
    // list covers one Execute and one Undo, which is why a notice stands twice.
    const Case cases[] = {
        {"entry command", [&](CMetaSpriteView* v) { return new CAddSpriteFramesCommand(v, one.data(), 1, "Walk", 0); },
         {content, content}, "MetaSpriteEditor : Add SpriteFrames To Animation"},
        {"entry command that fails still refreshes",
         [&](CMetaSpriteView* v) { return new CDeleteAnimationFramesCommand(v, bad.data(), 1, "Walk"); }, {content, content},
         "MetaSpriteEditor : Delete Animation Frames"},
        {"entry command", [&](CMetaSpriteView* v) { return new CMoveAnimationFramesCommand(v, one.data(), 1, "Walk", 0); },
         {content, content}, "MetaSpriteEditor : Move Animation Frames"},
        {"entry command", [&](CMetaSpriteView* v) { return new CAddCommandFrameCommand(v, new CSetSpeedCommandFrame(), "Walk", 0); },
         {content, content}, "MetaSpriteEditor : Add CommandFrame To Animation"},
        {"hotspot command: repaint only", [&](CMetaSpriteView* v) { return new CAddHotSpotCommand(v, "Walk", 1, 2); }, {},
         "MetaSpriteEditor : Add HotSpot"},
        {"hotspots of one entry: that entry is shown",
         [&](CMetaSpriteView* v) { return new CMoveHotSpotsCommand(v, one.data(), 1, 1, 1, "Walk", 1, 1); },
         {{WM_SPRITE_SELECT_ENTRY, 1}, {WM_SPRITE_SELECT_ENTRY, 1}}, "MetaSpriteEditor : Move HotSpots"},
        {"hotspots of a range: no entry shown",
         [&](CMetaSpriteView* v) { return new CMoveHotSpotsCommand(v, one.data(), 1, 1, 1, "Walk", 0, 1); }, {},
         "MetaSpriteEditor : Move HotSpots"},
        {"hotspots of one entry: that entry is shown",
         [&](CMetaSpriteView* v) { return new CDeleteHotSpotsCommand(v, one.data(), 1, "Walk", 0, 0); },
         {{WM_SPRITE_SELECT_ENTRY, 0}, {WM_SPRITE_SELECT_ENTRY, 0}}, "MetaSpriteEditor : Delete HotSpots"},
        {"an anchor: its entry is shown", [&](CMetaSpriteView* v) { return new CSetAnchorCommand(v, "Walk", 1, 0); },
         {{WM_SPRITE_SELECT_ENTRY, 1}, {WM_SPRITE_SELECT_ENTRY, 1}}, "MetaSpriteEditor : Set Anchor"},
        {"a speed: the entries changed", [&](CMetaSpriteView* v) { return new CSetSpeedCommand(v, "Walk", 2, 50); },
         {content, content}, "MetaSpriteEditor : Set Speed"},
    };
    for (const Case& c : cases) {
        SetEntries({0, 1, -1});
        NumberHotSpots(0, 2);
        // Cleared after the entries are laid out, so that only what the command causes is counted.
        page.notices.clear();
        view.refreshes = 0;
        std::unique_ptr<CEditCommand> command(c.make(&view));
        EXPECT_EQ(command->GetName(), c.name);
        EXPECT_EQ(command->CanUndo(), 1);
        command->Execute();
        command->Undo();
        EXPECT_EQ(page.notices, c.notices) << c.what;
        // One refresh for Execute and one for Undo, also in the row whose command fails.
        EXPECT_EQ(view.refreshes, 2) << c.what;
        // Without a pane nothing is told.
        std::unique_ptr<CEditCommand> quiet(c.make(nullptr));
        // The undo above restored the entries, so the same command can run again. The notice count
        // must stay where the first command left it.
        quiet->Execute();
        quiet->Undo();
        EXPECT_EQ(page.notices.size(), c.notices.size()) << c.what;
    }
}

TEST_F(CommandTest, PanesReportWhatTheirCommandsCouldNotDo)
{
    // 9 is out of range in each role it plays here: the bank has eight frames, the animation one
    // entry and its frame one hotspot.
    const Indices missing = {9};
    const std::string memory = "ERROR : Not enough memory";
    struct Case
    {
        const char* what;
        CMetaSpriteCommandReport report;
        std::function<CEditCommand*()> failing; // null: the command could not be made
        std::vector<std::string> messages;
    };
    // Each command class brings its own report, which decides what a failure says. A command that
    // could not be made gives the memory message, for some classes followed by their own text. A
    // command that was made but failed gives only its own text, or nothing at all for Add
    // CommandFrame and Move Animation Frames.
    const Case cases[] = {
        {"Add CommandFrame fails quietly", CAddCommandFrameCommand::kReport,
         [&] { return new CAddCommandFrameCommand(&view, nullptr, "Walk", 0); }, {}},
        {"Add CommandFrame without memory", CAddCommandFrameCommand::kReport, nullptr, {memory}},
        {"Add HotSpot", CAddHotSpotCommand::kReport, [&] { return new CAddHotSpotCommand(&view, "Nope", 0, 0); },
         {"ERROR : Can't execute command"}},
        {"Add HotSpot without memory", CAddHotSpotCommand::kReport, nullptr, {memory}},
        {"Add SpriteFrames", CAddSpriteFramesCommand::kReport,
         [&] { return new CAddSpriteFramesCommand(&view, missing.data(), 1, "Walk", 0); }, {"ERROR : Can't drop content !"}},
        {"Add SpriteFrames without memory", CAddSpriteFramesCommand::kReport, nullptr,
         {memory, "ERROR : Can't drop content !"}},
        {"Delete Animation Frames", CDeleteAnimationFramesCommand::kReport,
         [&] { return new CDeleteAnimationFramesCommand(&view, missing.data(), 1, "Walk"); }, {"ERROR : Can't remove frames"}},
        {"Delete Animation Frames without memory", CDeleteAnimationFramesCommand::kReport, nullptr,
         {memory, "ERROR : Can't remove frames"}},
        {"Delete HotSpots", CDeleteHotSpotsCommand::kReport,
         [&] { return new CDeleteHotSpotsCommand(&view, missing.data(), 1, "Walk", 0, 0); }, {"ERROR : Can't execute command"}},
        {"Move Animation Frames fails quietly", CMoveAnimationFramesCommand::kReport,
         [&] { return new CMoveAnimationFramesCommand(&view, missing.data(), 1, "Walk", 0); }, {}},
        {"Move Animation Frames without memory", CMoveAnimationFramesCommand::kReport, nullptr,
         {memory, "ERROR : Can't drop content !"}},
        {"Move HotSpots", CMoveHotSpotsCommand::kReport,
         [&] { return new CMoveHotSpotsCommand(&view, missing.data(), 1, 1, 1, "Walk", 5, 5); }, {"ERROR : Can't execute command"}},
        {"Set Anchor on no entry", CSetAnchorCommand::kReport, [&] { return new CSetAnchorCommand(&view, "Walk", 5, 1); },
         {"ERROR : Can't execute command"}},
        {"Set Speed on a frame entry", CSetSpeedCommand::kReport, [&] { return new CSetSpeedCommand(&view, "Walk", 0, 50); },
         {"ERROR : Can't execute command"}},
    };
    SetEntries({0});
    for (const Case& c : cases) {
        messages.Clear();
        // The null pointer takes the path of a command that could not be allocated. In both kinds
        // of failure the call returns false.
        EXPECT_FALSE(RunMetaSpriteCommand(std::unique_ptr<CEditCommand>(c.failing ? c.failing() : nullptr), c.report)) << c.what;
        EXPECT_EQ(MessageTexts(), c.messages) << c.what;
        // A command that failed must not be left in the history, where an undo would reach it.
        EXPECT_EQ(GetWorkspaceHistory().Count(), 0) << c.what;
    }
    const Indices first = {0};
    // The successful counterpart: the call returns true and the command stays in the history for
    // undo. The dropped e0 joins the one already there.
    EXPECT_TRUE(RunMetaSpriteCommand(std::make_unique<CAddSpriteFramesCommand>(&view, first.data(), 1, "Walk", 0),
                                     CAddSpriteFramesCommand::kReport));
    EXPECT_EQ(GetWorkspaceHistory().Count(), 1);
    EXPECT_EQ(Entries(), "e0 e0");
}

// Setting an anchor and a <SetSpeed> speed are commands like the others: undo gives back what the
// entry had, redo what it was given.
TEST_F(CommandTest, AnchorsAndSpeedsAreUndone)
{
    SetEntries({0, -1, 1});
    // Gives frame 0 the hotspots 0 to 2, so that anchor 2 is a valid choice.
    NumberHotSpots(0, 3);
    const auto anchors = [&] { return std::to_string(animation->Get(0)->GetAnchor()); };
    DoUndoRedo(new CSetAnchorCommand(&view, "Walk", 0, 2), anchors, "2", "an anchor");
    const auto speed = [&] {
        // The cast holds because SetEntries made entry 1 from -1, which gives it a
        // CSetSpeedCommandFrame.
        return std::to_string(static_cast<CSetSpeedCommandFrame*>(animation->Get(1)->GetCommandFrame())->GetSpeed());
    };
    DoUndoRedo(new CSetSpeedCommand(&view, "Walk", 1, 40), speed, "40", "a speed");
    // A command entry takes no anchor; a frame entry no speed.
    for (CEditCommand* wrong : std::initializer_list<CEditCommand*>{new CSetAnchorCommand(&view, "Walk", 1, 1),
                                                                    new CSetSpeedCommand(&view, "Walk", 0, 40)}) {
        // The history does not keep a command that failed, so it still belongs to the test and is
        // deleted here.
        EXPECT_EQ(GetWorkspaceHistory().Do(wrong, 1), 0);
        delete wrong;
    }
    // DoUndoRedo ends with a redo, so the anchor is 2 before the refused commands, and they must
    // not change it.
    EXPECT_EQ(anchors(), "2");
}

// Redoing a drop gives back the entries the undo took, as they were then: a drop, an anchor set on
// a dropped entry, both undone and both redone, keeps the anchor; so does undoing and redoing the
// drop alone after the anchor was set without a command.
TEST_F(CommandTest, RedoingADropGivesBackTheEntriesAsTheyWere)
{
    SetEntries({0});
    // Entry 2 will show frame 1 and take anchor 2, which needs three hotspots.
    NumberHotSpots(1, 3);
    const Indices dropped = {1, 1};
    const auto state = [&] {
        std::string text = Entries();
        for (int32_t i = 0; i < animation->GetEntryCount(); ++i) text += " " + std::to_string(animation->Get(i)->GetAnchor());
        return text;
    };
    ASSERT_EQ(GetWorkspaceHistory().Do(new CAddSpriteFramesCommand(&view, dropped.data(), 2, "Walk", 1), 1), 1);
    ASSERT_EQ(GetWorkspaceHistory().Do(new CSetAnchorCommand(&view, "Walk", 2, 2), 1), 1);
    // The text lists the entries first and then one anchor per entry, so the last 2 belongs to the
    // second dropped entry.
    EXPECT_EQ(state(), "e0 e1 e1 0 0 2");
    // The first undo takes back the anchor, the second the drop. Redo runs the other way round, so
    // the entry is there again before its anchor is set.
    ASSERT_EQ(GetWorkspaceHistory().Undo(), 1);
    ASSERT_EQ(GetWorkspaceHistory().Undo(), 1);
    EXPECT_EQ(state(), "e0 0");
    ASSERT_EQ(GetWorkspaceHistory().Redo(), 1);
    ASSERT_EQ(GetWorkspaceHistory().Redo(), 1);
    EXPECT_EQ(state(), "e0 e1 e1 0 0 2");
    // This change goes past the history. It can survive only if the redo puts back the removed
    // entries themselves or all they held, not entries built anew from the frame list.
    animation->Get(1)->SetAnchor(1);
    GetWorkspaceHistory().Undo();
    ASSERT_EQ(GetWorkspaceHistory().Undo(), 1);
    ASSERT_EQ(GetWorkspaceHistory().Redo(), 1);
    // Only the drop was redone. Entry 1 keeps the anchor 1 set by hand, while entry 2 is back at 0
    // because its anchor command is still undone.
    EXPECT_EQ(state(), "e0 e1 e1 0 1 0");
}

} // namespace
