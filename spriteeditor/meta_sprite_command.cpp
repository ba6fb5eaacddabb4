/*
 * Gives the metasprite commands their shared lookup, index checks and refresh steps, and runs a
 * finished command through the history. A command calls FindAnimation at each step rather than
 * keeping a pointer, checks its indices, changes the animation and returns through AfterEntryStep
 * or AfterHotSpotStep. Those pass the result on unchanged, so they can wrap success and failure
 * alike.
 */
#include "spriteeditor/meta_sprite_command.h"

#include "foundation/message_service.h"
#include "foundation/string_table.h"
#include "history/workspace_history.h"
#include "spriteeditor/meta_sprite_animation.h"
#include "spriteeditor/meta_sprite_page.h"
#include "spriteeditor/sprite_bank.h"

CMetaSpriteCommand::CMetaSpriteCommand(CMetaSpriteView* view, std::string commandName, std::string animationName,
                                       int32_t undoable)
    : CEditCommand(undoable, std::move(commandName)), m_view(view), m_animationName(std::move(animationName))
{
}

CMetaSpriteAnimation* CMetaSpriteCommand::FindAnimation() const
{
    return GetSpriteBank().FindAnimation(m_animationName.c_str());
}

int32_t CMetaSpriteCommand::InsertionIndex(const CMetaSpriteAnimation& animation, int32_t position)
{
    const int32_t count = animation.GetEntryCount();
    // position equal to count is kept and also means the end.
    return position < 0 || position > count ? count : position;
}

bool CMetaSpriteCommand::IsEntryRange(const CMetaSpriteAnimation& animation, int32_t first, int32_t last)
{
    // An empty animation has no valid range, because last would have to be below 0 while first is
    // at least 0.
    return first >= 0 && first <= last && last < animation.GetEntryCount();
}

bool CMetaSpriteCommand::AreAscendingEntries(const CMetaSpriteAnimation& animation, const std::vector<int32_t>& indices)
{
    // An empty list passes. Strict order also rules out duplicates: {1, 3} is accepted, {1, 1} and
    // {3, 1} are not.
    for (size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] < 0 || indices[i] >= animation.GetEntryCount()) return false;
        if (i > 0 && indices[i] <= indices[i - 1]) return false;
    }
    return true;
}

std::vector<int32_t> CMetaSpriteCommand::CopyIndices(const int32_t* indices, int32_t count)
{
    return indices && count > 0 ? std::vector<int32_t>(indices, indices + count) : std::vector<int32_t>();
}

int32_t CMetaSpriteCommand::AfterEntryStep(int32_t result) const
{
    // A command made without a view still works; it just has nothing to refresh.
    if (!m_view) return result;
    if (CMetaSpritePage* page = m_view->Page()) page->PostToPanes(WM_SPRITE_CONTENT_CHANGED, 0);
    m_view->RefreshAfterCommand();
    return result;
}

int32_t CMetaSpriteCommand::AfterHotSpotStep(int32_t result, int32_t selectEntry) const
{
    if (!m_view) return result;
    if (CMetaSpritePage* page = m_view->Page(); page && selectEntry != -1)
        page->PostToPanes(WM_SPRITE_SELECT_ENTRY, selectEntry);
    // Runs even without a page or a selected entry, and after the selection is posted.
    m_view->RefreshAfterCommand();
    return result;
}

bool RunMetaSpriteCommand(std::unique_ptr<CEditCommand> command, const CMetaSpriteCommandReport& report)
{
    CMessageService& messages = GetMessageService();
    if (!command) {
        messages.ShowString(IDS_NOT_ENOUGH_MEMORY);
        if (report.afterNoMemory) messages.ShowString(report.afterNoMemory);
        return false;
    }
    // The unique_ptr holds the command until Do succeeds, so a failed command is deleted on return
    // and a successful one is not deleted twice.
    if (GetWorkspaceHistory().Do(command.get(), 1)) {
        command.release(); // the history keeps it
        return true;
    }
    if (report.whenFailed) messages.ShowString(report.whenFailed);
    return false;
}
