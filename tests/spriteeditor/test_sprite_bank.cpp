// The bank's lists, its lookups by name, the current animation and which bank is in use.
#include "foundation/shared_item_registry.h"
#include "history/workspace_history.h"
#include "tests/spriteeditor/sprite_test_support.h"

namespace {

// A command that only counts; it lets a test see whether the history was reset.
class CNoOpCommand : public CEditCommand
{
public:
    // Both operations return 1 and change nothing, so the one trace of this command is its entry
    // in the history: a count of 0 afterwards means the history was reset.
    CNoOpCommand() : CEditCommand(1, "no-op") {}
    int32_t Execute() override { return 1; }
    int32_t Undo() override { return 1; }
};

using BankTest = SpriteBankTest;

TEST_F(BankTest, SpritesAreFoundByExactNameAnimationsIgnoringCase)
{
    // Duplicate names are accepted, and the lookup returns the first match, so "hero_1" gives 0
    // although index 2 has the same name. The 1 passed to the insert calls hands the object over
    // to the bank.
    for (const char* name : {"hero_1", "hero_2", "hero_1"}) ASSERT_TRUE(bank.InsertSprite(new CSprite("hero.png", name), 1, -1));
    for (const char* name : {"Anim", "Walk\xC3\xA9", "anim"}) ASSERT_TRUE(bank.InsertAnimation(new CMetaSpriteAnimation(name), 1, -1));
    struct SpriteCase
    {
        const char* name;
        int32_t index;
    };
    for (const SpriteCase& c : {SpriteCase{"hero_1", 0}, {"hero_2", 1}, {"HERO_1", -1}, {"hero_", -1}, {nullptr, -1}})
        EXPECT_EQ(bank.FindSprite(c.name), c.index) << (c.name ? c.name : "null");
    struct AnimationCase
    {
        const char* name;
        int32_t index;
    };
    // The UTF-8 pair C3 A9 is a small e with acute and C3 89 its capital, so ignoring case reaches
    // beyond ASCII. A row with index -1 expects null, because GetAnimation returns null for that
    // index.
    for (const AnimationCase& c : {AnimationCase{"ANIM", 0}, {"anim", 0}, {"WALK\xC3\x89", 1}, {"Anim1", -1}, {nullptr, -1}}) {
        CMetaSpriteAnimation* found = bank.FindAnimation(c.name);
        EXPECT_EQ(found, bank.GetAnimation(c.index)) << (c.name ? c.name : "null");
    }
}

TEST_F(BankTest, IndicesOutsideTheListsGiveNullOrFalse)
{
    auto* frame = new CMetaSpriteFrame();
    ASSERT_TRUE(bank.InsertFrame(frame, 1, -1));
    ASSERT_TRUE(bank.InsertSprite(new CSprite("s.png", "s_1"), 1, -1));
    // Frames and sprites hold one item and animations none, so index 1 is the first position past
    // the end of the longer lists.
    for (int32_t index : {-1, 1, 1000}) {
        EXPECT_EQ(bank.GetSprite(index), nullptr) << index;
        EXPECT_EQ(bank.GetFrame(index), nullptr) << index;
        EXPECT_EQ(bank.GetAnimation(index), nullptr) << index;
        EXPECT_FALSE(bank.RemoveSpriteAt(index)) << index;
        EXPECT_FALSE(bank.RemoveFrameAt(index)) << index;
        EXPECT_FALSE(bank.RemoveAnimationAt(index)) << index;
    }
    EXPECT_FALSE(bank.InsertSprite(nullptr, 1, -1));
    EXPECT_EQ(bank.FindFrame(frame), 0);
    // This frame lives on the stack and is never inserted, so the bank must neither find nor
    // remove it.
    CMetaSpriteFrame stranger;
    EXPECT_EQ(bank.FindFrame(&stranger), -1);
    EXPECT_FALSE(bank.RemoveFrame(&stranger));
    EXPECT_TRUE(bank.RemoveFrame(frame));
    EXPECT_EQ(bank.GetFrameCount(), 0);
}

TEST_F(BankTest, FindFrameSearchesFromTheLast)
{
    auto* frame = new CMetaSpriteFrame();
    ASSERT_TRUE(bank.InsertFrame(frame, 1, -1));
    ASSERT_TRUE(bank.InsertFrame(new CMetaSpriteFrame(), 1, -1));
    // Passing 0 lists the frame again without a second claim of ownership, which would otherwise
    // delete it twice. The search then reports 2, not 0, the opposite direction from the sprite
    // lookup.
    ASSERT_TRUE(bank.InsertFrame(frame, 0, -1)); // listed twice, owned once
    EXPECT_EQ(bank.FindFrame(frame), 2);
}

TEST_F(BankTest, CurrentAnimationTellsThePageAndResetsTheHistory)
{
    auto* walk = new CMetaSpriteAnimation("Walk");
    ASSERT_TRUE(bank.InsertAnimation(walk, 1, -1));
    // One command goes in first; without it, a count of 0 after the change would prove nothing.
    ASSERT_TRUE(GetWorkspaceHistory().Do(new CNoOpCommand(), 1));
    bank.SetCurrentAnimation(walk);
    EXPECT_EQ(bank.GetCurrentAnimation(), walk);
    EXPECT_EQ(GetWorkspaceHistory().Count(), 0);
    EXPECT_EQ(page.notices, (std::vector<CRecordingMetaSpritePage::Notice>{{WM_SPRITE_ANIMATION_CHANGED, 0}}));

    // A bank bound to no page only resets the history.
    CSpriteBank unbound;
    ASSERT_TRUE(GetWorkspaceHistory().Do(new CNoOpCommand(), 1));
    // The history is shared between banks, so this call empties it even though the bank has no
    // page and its animation is set to null. The notice count of 1 is left over from the first
    // bank.
    unbound.SetCurrentAnimation(nullptr);
    EXPECT_EQ(GetWorkspaceHistory().Count(), 0);
    EXPECT_EQ(page.notices.size(), 1u);
}

TEST_F(BankTest, RemovingTheCurrentAnimationMakesTheFirstRemainingOneCurrent)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> names;
        int current;    // index made current first (-1: none)
        int removed;    // index removed
        int nowCurrent; // index (in the list before removal) current afterwards, -1: none
        bool reset;     // the history was reset
    };
    // Indices refer to the list before removal. In the first row B is current and removed, so A at
    // 0 takes over; in the second A goes and B, formerly at 1, follows. The last row removes A
    // while B is current, so neither the history nor the page is touched.
    const Case cases[] = {
        {"current removed: the first remaining", {"A", "B", "C"}, 1, 1, 0, true},
        {"the first one removed while current: the next", {"A", "B"}, 0, 0, 1, true},
        {"the last one removed: none", {"A"}, 0, 0, -1, true},
        {"another one removed: current stays", {"A", "B"}, 1, 0, 1, false},
    };
    for (const Case& c : cases) {
        CSpriteBank local(&page);
        std::vector<CMetaSpriteAnimation*> animations;
        for (const char* name : c.names) {
            animations.push_back(new CMetaSpriteAnimation(name));
            ASSERT_TRUE(local.InsertAnimation(animations.back(), 1, -1));
        }
        // Making an animation current itself sends a notice and resets the history. The notices
        // are therefore cleared, and the command added, after this call, so that what is counted
        // later comes from the removal alone.
        local.SetCurrentAnimation(c.current >= 0 ? animations[size_t(c.current)] : nullptr);
        page.notices.clear();
        ASSERT_TRUE(GetWorkspaceHistory().Do(new CNoOpCommand(), 1));
        CMetaSpriteAnimation* expected = c.nowCurrent >= 0 ? animations[size_t(c.nowCurrent)] : nullptr;
        EXPECT_TRUE(local.RemoveAnimation(animations[size_t(c.removed)])) << c.what;
        EXPECT_EQ(local.GetCurrentAnimation(), expected) << c.what;
        EXPECT_EQ(GetWorkspaceHistory().Count(), c.reset ? 0 : 1) << c.what;
        EXPECT_EQ(page.notices.size(), c.reset ? 1u : 0u) << c.what;
        EXPECT_EQ(local.GetAnimationCount(), int32_t(c.names.size()) - 1) << c.what;
        // The row without a reset leaves its command in the shared history, which outlives the
        // local bank, so it is emptied here.
        GetWorkspaceHistory().RemoveAll();
    }
}

TEST_F(BankTest, RemovingTheCurrentAnimationByIndexMovesTheCurrentOneToo)
{
    auto* a = new CMetaSpriteAnimation("A");
    auto* b = new CMetaSpriteAnimation("B");
    ASSERT_TRUE(bank.InsertAnimation(a, 1, -1));
    ASSERT_TRUE(bank.InsertAnimation(b, 1, -1));
    bank.SetCurrentAnimation(b);
    // Removal by index follows the same rule as removal by pointer: B at 1 was current, and A, the
    // first one left, replaces it.
    ASSERT_TRUE(bank.RemoveAnimationAt(1));
    EXPECT_EQ(bank.GetCurrentAnimation(), a);
}

TEST_F(BankTest, TheBankInUseIsTheApplicationsWhileThereIsOne)
{
    EXPECT_EQ(&GetSpriteBank(), &bank);
    // Without an application bank, callers get the fallback: a single object with no owner, the
    // same on each call.
    SetApplicationSpriteBank(nullptr);
    EXPECT_EQ(&GetSpriteBank(), &GetFallbackSpriteBank());
    EXPECT_EQ(GetFallbackSpriteBank().GetOwner(), nullptr);
    EXPECT_EQ(&GetFallbackSpriteBank(), &GetFallbackSpriteBank());
    // The registration is global, so the fixture's bank is put back. The checks above are EXPECTs,
    // which do not leave the test on failure, so this line is still reached.
    SetApplicationSpriteBank(&bank);
}

TEST(BankLifetime, DestructionEmptiesAnimationsFramesAndSpritesInThatOrder)
{
    // The count is compared with this starting value instead of zero, so the test does not depend
    // on animations that exist elsewhere.
    const uint32_t animationsBefore = AnimationInstanceCount();
    {
        // The inner scope ends the bank's life before the final count. The entry refers to the
        // frame and the frame to the sprite, so users must go before what they use: animations,
        // then frames, then sprites.
        CSpriteBank bank;
        auto* sprite = new CSprite("s.png", "s_1");
        ASSERT_TRUE(bank.InsertSprite(sprite, 1, -1));
        auto* frame = new CMetaSpriteFrame();
        ASSERT_TRUE(frame->AddPlacement(sprite, -1));
        ASSERT_TRUE(bank.InsertFrame(frame, 1, -1));
        auto* animation = new CMetaSpriteAnimation("A");
        auto* entry = new CAnimationEntry();
        entry->SetFrame(frame);
        ASSERT_TRUE(animation->Insert(entry, 1, -1));
        ASSERT_TRUE(bank.InsertAnimation(animation, 1, -1));
        bank.SetCurrentAnimation(animation);
        EXPECT_EQ(AnimationInstanceCount(), animationsBefore + 1);
    }
    // The sanitizer run shows any object used after its deletion or never deleted.
    EXPECT_EQ(AnimationInstanceCount(), animationsBefore);
}

} // namespace
