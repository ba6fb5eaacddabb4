/*
 * Checks an array of pointers that keeps an ownership byte beside each pointer and deletes the
 * elements it owns. Tracked elements write their value to a log when they die, so a test can
 * compare the array's contents with the log and see what was deleted, in which order and how
 * often. Storage comes in blocks of 32, and the tests sit on the block borders, where arrays are
 * reallocated. Refused allocations are simulated with QmHeapFailAfter to show that a failed resize
 * loses no element.
 */
#include "foundation/owned_ptr_array.h"

#include "foundation/heap.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

// Element that records its own deletion, so tests see exactly which objects were deleted and how often.
struct Tracked
{
    explicit Tracked(int v, std::vector<int>* log) : value(v), deleted(log) {}
    ~Tracked() { deleted->push_back(value); }
    int value;
    std::vector<int>* deleted;
};

class OwnedPtrArrayTest : public ::testing::Test
{
protected:
    // A failed ASSERT leaves the test body early, so the simulated heap failure is switched off
    // here as well, or it would spill into the next test.
    void TearDown() override { QmHeapFailAfter(-1); }

    // The element comes from new because an owning array deletes it. Until an Insert succeeds, it
    // belongs to the caller.
    Tracked* Make(int value) { return new Tracked(value, &deleted); }

    // Appends owned elements 0 .. n-1.
    void Fill(COwnedPtrArray<Tracked>& array, int n)
    {
        // Values start at 0 on each call, whatever the array already holds. A failing ASSERT
        // returns from this helper only; the calling test goes on.
        for (int i = 0; i < n; ++i) ASSERT_TRUE(array.Insert(Make(i), 1));
    }

    static std::vector<int> Values(const COwnedPtrArray<Tracked>& array)
    {
        std::vector<int> values;
        // A slot holding a null pointer is listed as -1.
        for (uint32_t i = 0; i < array.Count(); ++i) values.push_back(array.Get(i) ? array.Get(i)->value : -1);
        return values;
    }

    // Elements write here from their destructors. Arrays are locals of the test bodies, so they
    // are gone before this fixture member is destroyed.
    std::vector<int> deleted;
};

TEST_F(OwnedPtrArrayTest, StorageGrowsAndShrinksInBlocksOf32)
{
    struct Case { uint32_t count; uint32_t capacity; };
    // Capacity is (count / 32 + 1) * 32, and 0 for an empty array. A block is therefore added on
    // reaching a multiple of 32, not on passing it: 31 gives 32, but 32 already gives 64.
    const Case cases[] = {{0, 0}, {1, 32}, {31, 32}, {32, 64}, {63, 64}, {64, 96}};
    for (const Case& c : cases) {
        COwnedPtrArray<Tracked> array;
        Fill(array, int(c.count));
        EXPECT_EQ(array.Capacity(), c.capacity) << c.count << " elements";
    }

    // The arrays of the loop above have logged their elements on destruction; only the removal
    // below should count.
    deleted.clear();
    COwnedPtrArray<Tracked> array;
    Fill(array, 32);
    ASSERT_TRUE(array.RemoveAt(31));
    EXPECT_EQ(array.Capacity(), 32u);
    EXPECT_EQ(deleted, std::vector<int>{31}); // only the removed element
    EXPECT_EQ(array.Get(30)->value, 30);
}

TEST_F(OwnedPtrArrayTest, AppendsReallocateOncePerBlock)
{
    COwnedPtrArray<Tracked> array;
    Fill(array, 1);
    // Read after the first insert, which allocates the first block. The elements made by Fill do
    // not show in this count, so it covers the array's own storage.
    uint64_t before = QmHeapAllocationCount();
    Fill(array, 30); // counts 2 .. 31 stay in the first block
    EXPECT_EQ(QmHeapAllocationCount(), before);
    Fill(array, 1); // count 32 needs the second block: one pointer array and one flag array
    EXPECT_EQ(QmHeapAllocationCount(), before + 2);
}

TEST_F(OwnedPtrArrayTest, InsertPositions)
{
    struct Case { int initial; uint32_t position; std::vector<int> expected; };
    const Case cases[] = {
        {3, 0, {99, 0, 1, 2}},          // first; the others shift up
        {3, 1, {0, 99, 1, 2}},
        {2, 2, {0, 1, 99}},             // not below the new last index: appended
        {0, 5, {99}},                   // past the end of an empty array
        {3, COwnedPtrArray<Tracked>::kEnd, {0, 1, 2, 99}},
    };
    for (const Case& c : cases) {
        COwnedPtrArray<Tracked> array;
        Fill(array, c.initial);
        ASSERT_TRUE(array.Insert(Make(99), 1, c.position));
        EXPECT_EQ(Values(array), c.expected) << "insert at " << c.position << " into " << c.initial;
    }
}

TEST_F(OwnedPtrArrayTest, InsertRefusesNull)
{
    COwnedPtrArray<Tracked> array;
    EXPECT_FALSE(array.Insert(nullptr, 1));
    EXPECT_EQ(array.Count(), 0u);
    // Null is refused before any storage is allocated.
    EXPECT_EQ(array.Capacity(), 0u);
}

TEST_F(OwnedPtrArrayTest, Moves)
{
    // The target is the index the element has afterwards. Moving 1 to 2 takes 1 out of {0, 1, 2,
    // 3}, leaving {0, 2, 3}, and puts it back at index 2: {0, 2, 1, 3}.
    struct Case { uint32_t from; uint32_t to; bool result; std::vector<int> expected; };
    const Case cases[] = {
        {0, COwnedPtrArray<Tracked>::kEnd, true, {1, 2, 3, 0}},
        {3, 0, true, {3, 0, 1, 2}},
        {1, 2, true, {0, 2, 1, 3}},
        {1, 40, true, {0, 2, 3, 1}}, // past the end: to the last index
        {3, 3, true, {0, 1, 2, 3}},
        {7, 0, false, {0, 1, 2, 3}},
        {4, 4, true, {0, 1, 2, 3}}, // equal indices succeed before any range check
    };
    for (const Case& c : cases) {
        COwnedPtrArray<Tracked> array;
        Fill(array, 4);
        EXPECT_EQ(array.Move(c.from, c.to), c.result) << c.from << " -> " << c.to;
        EXPECT_EQ(Values(array), c.expected) << c.from << " -> " << c.to;
    }
    // Moving deletes nothing. The log holds only what the arrays deleted at the end of their
    // scopes, four elements for each of the seven cases.
    EXPECT_TRUE(deleted.size() == 4u * std::size(cases));
}

TEST_F(OwnedPtrArrayTest, MoveCarriesTheOwnershipByte)
{
    // Lives on the stack and is declared before the array, so it must be inserted with ownership
    // 0; the array would otherwise delete an object that did not come from new.
    Tracked kept(7, &deleted);
    {
        COwnedPtrArray<Tracked> array;
        Fill(array, 2);
        ASSERT_TRUE(array.Insert(&kept, 0));
        ASSERT_TRUE(array.Move(2, 0));
        // The ownership bytes were {1, 1, 0} and must become {0, 1, 1}. If only the pointers
        // moved, kept would be deleted and an owned element would leak.
        EXPECT_EQ(array.IsOwned(0), 0);
        EXPECT_EQ(array.IsOwned(1), 1);
    }
    EXPECT_EQ(deleted, (std::vector<int>{0, 1})); // the referenced element outlives the array
}

TEST_F(OwnedPtrArrayTest, RemoveDeletesOnlyOwnedElementsOnce)
{
    Tracked referenced(50, &deleted);
    COwnedPtrArray<Tracked> array;
    Fill(array, 2);
    ASSERT_TRUE(array.Insert(&referenced, 0, 1));
    ASSERT_TRUE(array.Remove(&referenced));
    EXPECT_TRUE(deleted.empty());
    ASSERT_TRUE(array.RemoveAt(0));
    EXPECT_EQ(deleted, std::vector<int>{0});
    EXPECT_EQ(Values(array), std::vector<int>{1});
    // One element is left, so index 1 is already past the end.
    EXPECT_FALSE(array.RemoveAt(1));
    EXPECT_FALSE(array.Remove(&referenced));
}

TEST_F(OwnedPtrArrayTest, RemoveTakesTheFirstOccurrence)
{
    Tracked twice(5, &deleted);
    COwnedPtrArray<Tracked> array;
    Fill(array, 1);
    ASSERT_TRUE(array.Insert(&twice, 0));
    Fill(array, 1);
    ASSERT_TRUE(array.Insert(&twice, 0));
    ASSERT_TRUE(array.Remove(&twice));
    // The array was {0, 5, 0, 5}. Removing by pointer takes index 1 and leaves the second
    // occurrence, now at index 2.
    EXPECT_EQ(Values(array), (std::vector<int>{0, 0, 5}));
    EXPECT_EQ(array.IndexOf(&twice), 2u);
}

TEST_F(OwnedPtrArrayTest, RemoveRanges)
{
    // A range that runs past the end is cut: 10 elements from 38 out of 40 removes 38 and 39. A
    // start equal to the count succeeds and removes nothing, while a start beyond it fails.
    struct Case { uint32_t first; uint32_t n; bool result; uint32_t count; uint32_t capacity; std::vector<int> deleted; };
    const Case cases[] = {
        {0, 100, true, 0, 0, {}},            // everything; storage freed
        {10, 5, true, 35, 64, {10, 11, 12, 13, 14}},
        {38, 10, true, 38, 64, {38, 39}},
        {40, 3, true, 40, 64, {}},           // first equal to count: nothing to remove
        {41, 1, false, 40, 64, {}},
    };
    for (const Case& c : cases) {
        // Also drops what the previous case's array logged when it was destroyed.
        deleted.clear();
        COwnedPtrArray<Tracked> array;
        Fill(array, 40);
        EXPECT_EQ(array.RemoveRange(c.first, c.n), c.result);
        EXPECT_EQ(array.Count(), c.count);
        EXPECT_EQ(array.Capacity(), c.capacity);
        // This row removes all 40 elements and leaves its deleted list empty, so only their number
        // is checked.
        if (c.first == 0) {
            EXPECT_EQ(deleted.size(), 40u);
            continue;
        }
        EXPECT_EQ(deleted, c.deleted) << "remove " << c.n << " from " << c.first;
        std::vector<int> expected;
        for (int i = 0; i < 40; ++i)
            if (i < int(c.first) || i >= int(c.first + c.n)) expected.push_back(i);
        EXPECT_EQ(Values(array), expected);
    }
}

TEST_F(OwnedPtrArrayTest, RemovingAcrossABlockBoundaryDeletesNoSurvivor)
{
    COwnedPtrArray<Tracked> array;
    Fill(array, 40);
    ASSERT_TRUE(array.RemoveRange(0, 20)); // 40 -> 20 elements: storage shrinks to one block
    EXPECT_EQ(array.Capacity(), 32u);
    std::set<int> unique(deleted.begin(), deleted.end());
    // The set folds duplicates, so equal sizes mean that no element was deleted twice.
    EXPECT_EQ(unique.size(), deleted.size());
    EXPECT_EQ(deleted.size(), 20u);
    EXPECT_EQ(array.Get(0)->value, 20);
    EXPECT_EQ(array.Get(19)->value, 39);
}

TEST_F(OwnedPtrArrayTest, SetCount)
{
    COwnedPtrArray<Tracked> array;
    ASSERT_TRUE(array.SetCount(5));
    EXPECT_EQ(array.Count(), 5u);
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(array.Get(i), nullptr);
        // New slots are marked as owned while still null; that does no harm, as deleting a null
        // pointer has no effect.
        EXPECT_EQ(array.IsOwned(i), 1);
    }
    ASSERT_TRUE(array.SetCount(0));
    EXPECT_EQ(array.Capacity(), 0u);

    Fill(array, 5);
    ASSERT_TRUE(array.SetCount(3)); // same block: the two elements that fall off are still deleted
    EXPECT_EQ(deleted, (std::vector<int>{3, 4}));
    ASSERT_TRUE(array.SetCount(0));
    EXPECT_EQ(deleted, (std::vector<int>{3, 4, 0, 1, 2}));
}

TEST_F(OwnedPtrArrayTest, DestructionDeletesOwnedElementsInIndexOrder)
{
    {
        COwnedPtrArray<Tracked> array;
        Fill(array, 3);
        ASSERT_TRUE(array.Insert(Make(9), 1, 0));
    }
    // Element 9 was made last but sits at index 0, so index order, not order of insertion,
    // decides.
    EXPECT_EQ(deleted, (std::vector<int>{9, 0, 1, 2}));
}

TEST_F(OwnedPtrArrayTest, FailedGrowthLeavesTheArrayUnchanged)
{
    // The number is how many allocations still succeed. Going from 31 to 32 elements needs two, so
    // 1 lets the new pointer array through and refuses the flag array.
    for (long failing : {0L, 1L}) { // the pointer array, then the flag array
        COwnedPtrArray<Tracked> array;
        Fill(array, 31);
        Tracked* extra = Make(31);
        QmHeapFailAfter(failing);
        // A failed Insert must not take or delete the element: extra is inserted again below and
        // would then be a dangling pointer.
        EXPECT_FALSE(array.Insert(extra, 1));
        QmHeapFailAfter(-1);
        EXPECT_EQ(array.Count(), 31u);
        EXPECT_EQ(array.Capacity(), 32u);
        EXPECT_EQ(array.Get(30)->value, 30);
        EXPECT_EQ(array.IndexOf(extra), COwnedPtrArray<Tracked>::kEnd);
        EXPECT_TRUE(array.Insert(extra, 1)); // and it still works afterwards
    }
    COwnedPtrArray<Tracked> array;
    QmHeapFailAfter(0);
    EXPECT_FALSE(array.SetCount(3));
    EXPECT_EQ(array.Count(), 0u);
}

TEST_F(OwnedPtrArrayTest, FailedShrinkKeepsTheLargerStorage)
{
    COwnedPtrArray<Tracked> array;
    Fill(array, 32);
    QmHeapFailAfter(0); // 32 -> 31 elements gives back a block; the heap refuses the smaller pointer array
    // Shrinking is optional. The removal succeeds even when no smaller array can be had, because
    // the old storage still holds the 31 elements.
    EXPECT_TRUE(array.RemoveAt(31));
    QmHeapFailAfter(-1);
    EXPECT_EQ(array.Count(), 31u);
    EXPECT_EQ(array.Get(30)->value, 30);
    EXPECT_EQ(deleted, std::vector<int>{31});
    // 31 + 3 = 34 elements. Fill numbers from 0 again, so index 33 holds the value 2.
    Fill(array, 3); // growing again afterwards keeps every element
    EXPECT_EQ(array.Count(), 34u);
    EXPECT_EQ(array.Get(30)->value, 30);
    EXPECT_EQ(array.Get(33)->value, 2);
}

// Owned elements are deleted through T, so a derived object goes through its virtual destructor.
struct Base
{
    // Deleting a Derived through a Base pointer is undefined without this virtual destructor.
    virtual ~Base() = default;
};
struct Derived : Base
{
    explicit Derived(int* counter) : destroyed(counter) {}
    ~Derived() override { ++*destroyed; }
    // Points outside the object, so the count can still be read after the deletion.
    int* destroyed;
};

TEST_F(OwnedPtrArrayTest, DeletionIsVirtualForPolymorphicElements)
{
    int destroyed = 0;
    {
        COwnedPtrArray<Base> array;
        ASSERT_TRUE(array.Insert(new Derived(&destroyed), 1));
    }
    EXPECT_EQ(destroyed, 1);
}

} // namespace
