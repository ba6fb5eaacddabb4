/*
 * Keeps the category names in a vector whose positions are the category indices, with index 0 set
 * by the constructor and by Reset. Add and a Rename to a different name mark the workspace
 * modified; Reset does not.
 */
#include "spriteeditor/animation_categories.h"

#include "history/workspace_history.h"

CAnimationCategories::CAnimationCategories() : m_names{kGlobalCategory}
{
}

const std::string& CAnimationCategories::GetName(int32_t index) const
{
    // Static, because the function returns a reference that must outlive the call.
    static const std::string none;
    return IsCategory(index) ? m_names[size_t(index)] : none;
}

int32_t CAnimationCategories::Find(const std::string& name) const
{
    for (int32_t i = 0; i < GetCount(); ++i)
        if (m_names[size_t(i)] == name) return i;
    return -1;
}

int32_t CAnimationCategories::Add(std::string name)
{
    m_names.push_back(std::move(name));
    MarkWorkspaceModified();
    return GetCount() - 1;
}

bool CAnimationCategories::Rename(int32_t index, std::string name)
{
    if (index <= 0 || index >= GetCount()) return false;
    // Compared before the move below, after which name no longer holds the new text.
    if (m_names[size_t(index)] != name) MarkWorkspaceModified();
    m_names[size_t(index)] = std::move(name);
    return true;
}

void CAnimationCategories::Reset()
{
    m_names.assign(1, kGlobalCategory);
}
