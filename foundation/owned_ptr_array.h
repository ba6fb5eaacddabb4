#pragma once
#include "foundation/heap.h"

#include <cstdint>
#include <cstring>

// Ordered array of element pointers with one ownership byte per element. An owned element (byte 1)
// belongs to the array and is deleted when it leaves it; an element with byte 0 is only referenced.
// Storage is kept in blocks of 32 entries: n elements use n / 32 + 1 blocks, so there is always a
// spare entry and a run of appends reallocates once per 32 elements. Operations report failure
// with false and leave the array as it was; nothing here shows a message.
//
// The array never copies or constructs elements; it moves pointers only. Owned elements are
// deleted through `delete` of T, which is virtual when T has a virtual destructor.
template <class T>
class COwnedPtrArray
{
public:
    static constexpr uint32_t kBlockEntries = 32;
    static constexpr uint32_t kEnd = (uint32_t)-1;

    COwnedPtrArray() = default;
    ~COwnedPtrArray() { RemoveAll(); }
    COwnedPtrArray(const COwnedPtrArray&) = delete;
    COwnedPtrArray& operator=(const COwnedPtrArray&) = delete;

    uint32_t Count() const { return m_count; }

    // Null when index is not below Count().
    T* Get(uint32_t index) const { return index < m_count ? m_items[index] : nullptr; }

    // Ownership byte of the element at index (0 when index is out of range).
    uint8_t IsOwned(uint32_t index) const { return index < m_count ? m_owned[index] : 0; }

    // Entries of storage the array keeps for its current count: 0, 32, 64, ...
    uint32_t Capacity() const { return Blocks(m_count) * kBlockEntries; }

    // Index of the first entry holding item, or -1.
    uint32_t IndexOf(const T* item) const
    {
        for (uint32_t i = 0; i < m_count; ++i)
            if (m_items[i] == item) return i;
        return kEnd;
    }

    // Appends item, then moves it to position when position is below the new last index.
    bool Insert(T* item, uint8_t owned, uint32_t position = kEnd)
    {
        if (!item || m_count == kEnd) return false;
        if (!Resize(m_count + 1)) return false;
        uint32_t last = m_count - 1;
        m_items[last] = item;
        m_owned[last] = owned;
        if (position != kEnd && position < last) Move(last, position);
        return true;
    }

    // Moves the element at from to index to (-1 or any index past the end: to the last index).
    bool Move(uint32_t from, uint32_t to)
    {
        if (from == to) return true;
        if (from >= m_count) return false;
        if (to >= m_count) to = m_count - 1;
        if (from == to) return true;
        T* item = m_items[from];
        uint8_t owned = m_owned[from];
        if (from > to) {
            std::memmove(m_items + to + 1, m_items + to, (from - to) * sizeof(T*));
            std::memmove(m_owned + to + 1, m_owned + to, from - to);
        } else {
            std::memmove(m_items + from, m_items + from + 1, (to - from) * sizeof(T*));
            std::memmove(m_owned + from, m_owned + from + 1, to - from);
        }
        m_items[to] = item;
        m_owned[to] = owned;
        return true;
    }

    bool RemoveAt(uint32_t index)
    {
        if (index >= m_count) return false;
        return RemoveRange(index, 1);
    }

    // Removes min(n, Count() - first) elements from first on; false when first is beyond Count().
    bool RemoveRange(uint32_t first, uint32_t n)
    {
        if (first > m_count) return false;
        uint32_t removed = n < m_count - first ? n : m_count - first;
        if (removed == 0) return true;
        for (uint32_t i = first; i < first + removed; ++i) DeleteEntry(i);
        uint32_t after = m_count - first - removed;
        std::memmove(m_items + first, m_items + first + removed, after * sizeof(T*));
        std::memmove(m_owned + first, m_owned + first + removed, after);
        // The vacated tail now repeats pointers that moved down; clear it so the shrink below
        // cannot delete them a second time.
        for (uint32_t i = m_count - removed; i < m_count; ++i) m_items[i] = nullptr;
        return Resize(m_count - removed);
    }

    // Removes the first entry holding item.
    bool Remove(const T* item)
    {
        uint32_t index = IndexOf(item);
        return index != kEnd && RemoveAt(index);
    }

    // Shrinking deletes the owned elements that fall off the end; growing appends null entries
    // marked owned.
    bool SetCount(uint32_t count) { return Resize(count); }

    void RemoveAll() { RemoveRange(0, m_count); }

    // Puts the element now at order[i] at index i, for every i below Count(), with its ownership
    // byte. False (nothing changed) when order is not a permutation of 0..Count()-1 or memory runs
    // out.
    bool Permute(const uint32_t* order, uint32_t count)
    {
        if (count != m_count) return false;
        if (count == 0) return true;
        T** items = static_cast<T**>(QmAlloc(size_t(count) * sizeof(T*)));
        uint8_t* owned = items ? static_cast<uint8_t*>(QmAlloc(count)) : nullptr;
        bool* taken = owned ? static_cast<bool*>(QmAlloc(count)) : nullptr;
        bool ok = taken != nullptr;
        if (ok) std::memset(taken, 0, count);
        for (uint32_t i = 0; ok && i < count; ++i) {
            const uint32_t from = order[i];
            ok = from < count && !taken[from];
            if (!ok) break;
            taken[from] = true;
            items[i] = m_items[from];
            owned[i] = m_owned[from];
        }
        if (ok) {
            std::memcpy(m_items, items, size_t(count) * sizeof(T*));
            std::memcpy(m_owned, owned, count);
        }
        QmFree(items);
        QmFree(owned);
        QmFree(taken);
        return ok;
    }

private:
    static uint32_t Blocks(uint32_t n) { return n == 0 ? 0 : n / kBlockEntries + 1; }

    void DeleteEntry(uint32_t index)
    {
        T* item = m_items[index];
        m_items[index] = nullptr;
        if (item && m_owned[index]) delete item;
    }

    bool Resize(uint32_t count)
    {
        uint32_t old = m_count;
        if (Blocks(old) != Blocks(count) && count > old && !Grow(count)) return false;
        for (uint32_t i = count; i < old; ++i) DeleteEntry(i);
        for (uint32_t i = old; i < count; ++i) {
            m_items[i] = nullptr;
            m_owned[i] = 1;
        }
        if (Blocks(old) != Blocks(count) && count < old) Shrink(count);
        m_count = count;
        return true;
    }

    // New storage for count entries' blocks; on failure nothing changes.
    bool Grow(uint32_t count)
    {
        size_t entries = (size_t)Blocks(count) * kBlockEntries;
        T** items = static_cast<T**>(QmAlloc(entries * sizeof(T*)));
        uint8_t* owned = items ? static_cast<uint8_t*>(QmAlloc(entries)) : nullptr;
        if (!owned) {
            QmFree(items);
            return false;
        }
        if (m_count) {
            std::memcpy(items, m_items, m_count * sizeof(T*));
            std::memcpy(owned, m_owned, m_count);
        }
        QmFree(m_items);
        QmFree(m_owned);
        m_items = items;
        m_owned = owned;
        return true;
    }

    // Smaller storage; when the heap refuses, the larger storage simply stays in use.
    void Shrink(uint32_t count)
    {
        if (count == 0) {
            QmFree(m_items);
            QmFree(m_owned);
            m_items = nullptr;
            m_owned = nullptr;
            return;
        }
        size_t entries = (size_t)Blocks(count) * kBlockEntries;
        if (T** items = static_cast<T**>(QmRealloc(m_items, entries * sizeof(T*)))) m_items = items;
        if (uint8_t* owned = static_cast<uint8_t*>(QmRealloc(m_owned, entries))) m_owned = owned;
    }

    uint32_t m_count = 0;
    T** m_items = nullptr;
    uint8_t* m_owned = nullptr;
};
