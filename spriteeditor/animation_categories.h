#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The categories of the animation tree: named folders the animations are sorted into. Category 0,
// "Global Animations", always exists and cannot be renamed; the others follow in the order they
// were made, and nothing removes one. Two categories may carry the same name. A category holds no
// animations itself: every animation names its category by index.
class CAnimationCategories
{
public:
    static constexpr const char* kGlobalCategory = "Global Animations";

    CAnimationCategories();

    int32_t GetCount() const { return int32_t(m_names.size()); }
    // The category's name; empty for an index that is not a category.
    const std::string& GetName(int32_t index) const;
    bool IsCategory(int32_t index) const { return index >= 0 && index < GetCount(); }
    // The first category with exactly that name, or -1.
    int32_t Find(const std::string& name) const;
    // Appends a category; its index.
    int32_t Add(std::string name);
    // False for category 0 and for an index that is not a category.
    bool Rename(int32_t index, std::string name);
    // Back to "Global Animations" alone.
    void Reset();

private:
    std::vector<std::string> m_names;
};
