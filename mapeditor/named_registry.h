#pragma once
#include "foundation/owned_ptr_array.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace named_registry_detail {
inline const char* Text(const char* name) { return name; }
// Names kept in a string buffer (whose text may be null: an empty name).
template <class S>
const char* Text(const S& name)
{
    return name.TextOrEmpty();
}
} // namespace named_registry_detail

// The shape shared by the workspace's lists of named elements (layers, maps, tile sets): the
// elements in Items, in order, found by index or by name, and a selection (Selection) that never
// points to an element that has left the list. T needs GetName(), giving a C string or a string
// buffer.
//
// Names are compared byte for byte (case-sensitive), scanning from the last element to the first,
// so that with equal names the highest index wins.
template <class T, COwnedPtrArray<T>& Items, T*& Selection>
class CNamedRegistry
{
public:
    // Appends item (then moves it to position unless position is -1); false when the list cannot grow.
    static bool Add(T* item, bool owned, int32_t position)
    {
        return Items.Insert(item, owned ? 1 : 0, static_cast<uint32_t>(position));
    }

    // Removes item, destroying it when owned; when it is the selection there is no selection (cleared
    // before the item may be destroyed). False when item is not in the list.
    static bool Remove(T* item)
    {
        if (!item || Items.IndexOf(item) == COwnedPtrArray<T>::kEnd) return false;
        if (Selection == item) Selection = nullptr;
        return Items.Remove(item);
    }

    // Removes every element and clears the selection.
    static void RemoveAll()
    {
        Items.RemoveAll();
        Selection = nullptr;
    }

    // Null when index is out of range.
    static T* Get(int32_t index) { return index < 0 ? nullptr : Items.Get(static_cast<uint32_t>(index)); }

    static int32_t Count() { return static_cast<int32_t>(Items.Count()); }

    // Index of the last element named name; -1 when none (or name is null).
    static int32_t FindIndex(const char* name)
    {
        if (!name) return -1;
        for (int32_t i = Count() - 1; i >= 0; --i) {
            const T* item = Get(i);
            if (!item) continue;
            const auto& itemName = item->GetName();
            if (std::strcmp(named_registry_detail::Text(itemName), name) == 0) return i;
        }
        return -1;
    }

    static T* Find(const char* name) { return Get(FindIndex(name)); }

    // The first of base (cut to 255 characters), base1, base2, ... that names no element.
    static std::string MakeUniqueName(const char* base)
    {
        const std::string stem = std::string(base ? base : "").substr(0, 255);
        std::string candidate = stem;
        for (int32_t n = 1; FindIndex(candidate.c_str()) != -1; ++n) candidate = stem + std::to_string(n);
        return candidate;
    }
};
