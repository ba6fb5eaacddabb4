/*
 * Checks a process-wide registry that owns shared items and deletes them when the last live
 * animation is released. Fake animations raise and lower the instance count, and counted items
 * show how often they were destroyed. Since registry and count outlive a single test, the fixture
 * empties the registry after each one.
 */
#include "foundation/shared_item_registry.h"

#include "foundation/heap.h"
#include "foundation/recording_message_service.h"
#include "foundation/string_table.h"

#include <gtest/gtest.h>

namespace {

struct CountedItem : CSharedItem
{
    explicit CountedItem(int* counter) : destroyed(counter) {}
    ~CountedItem() override { ++*destroyed; }
    int* destroyed;
};

// Stands in for an animation: the registry's lifetime follows the number of live animations.
struct FakeAnimation
{
    FakeAnimation() { AddAnimationInstance(); }
    // Releasing the last instance frees the registered items, so this destructor may delete
    // objects that the test registered.
    ~FakeAnimation() { ReleaseAnimationInstance(); }
};

class SharedItemRegistryTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Comes first so that the cleanup and the next test run with a working heap.
        QmHeapFailAfter(-1);
        FreeSharedItems();
    }
    CRecordingMessageService messages;
    // Declared after messages, so it is destroyed first and the recorder is uninstalled while it
    // still exists.
    CScopedMessageService useMessages{&messages};
};

TEST_F(SharedItemRegistryTest, RegistersEachObjectOnceAndAcceptsNull)
{
    int destroyed = 0;
    auto item = new CountedItem(&destroyed);
    EXPECT_TRUE(RegisterSharedItem(item));
    EXPECT_TRUE(RegisterSharedItem(item));
    EXPECT_TRUE(RegisterSharedItem(nullptr));
    // The second call with the same pointer and the null both succeed without adding an entry.
    EXPECT_EQ(SharedItemCount(), 1u);
    EXPECT_TRUE(IsSharedItemRegistered(item));
    FreeSharedItems();
    // A second entry for the same pointer would have deleted the object twice.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(SharedItemCount(), 0u);
}

TEST_F(SharedItemRegistryTest, LastAnimationFreesEveryRegisteredObjectOnce)
{
    int destroyed = 0;
    auto first = new FakeAnimation;
    auto second = new FakeAnimation;
    ASSERT_EQ(AnimationInstanceCount(), 2u);
    ASSERT_TRUE(RegisterSharedItem(new CountedItem(&destroyed)));
    ASSERT_TRUE(RegisterSharedItem(new CountedItem(&destroyed)));

    delete first;
    // The count went from 2 to 1, so the items stay for the animation that is still alive.
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(SharedItemCount(), 2u);

    delete second;
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(SharedItemCount(), 0u);
    EXPECT_EQ(AnimationInstanceCount(), 0u);

    // A later generation of animations starts with an empty registry and frees its own items.
    auto third = new FakeAnimation;
    ASSERT_TRUE(RegisterSharedItem(new CountedItem(&destroyed)));
    delete third;
    EXPECT_EQ(destroyed, 3);
}

TEST_F(SharedItemRegistryTest, FullHeapReportsNotEnoughMemory)
{
    int destroyed = 0;
    // May live on the stack only because registering it fails; a registered item would be deleted
    // by the registry.
    CountedItem item(&destroyed);
    QmHeapFailAfter(0);
    EXPECT_FALSE(RegisterSharedItem(&item));
    EXPECT_EQ(SharedItemCount(), 0u);
    ASSERT_EQ(messages.Count(), 1u);
    // The message is fetched by id and needs no subject formatted into it.
    EXPECT_EQ(messages.Last().shape, MessageShape::StringById);
    EXPECT_EQ(messages.Last().caption, "Quillmere");
    EXPECT_EQ(messages.Last().text, "ERROR : Not enough memory");
}

} // namespace
