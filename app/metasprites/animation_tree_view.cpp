/*
 * Shows the sprite bank's categories and animations as a two-level tree and carries edits of the
 * tree back into the bank. A category is matched by position, its top-level index being its index
 * in the bank, while an animation is matched by name through FindAnimation. Item texts and stored
 * names are therefore converted with FromName and ToName on every such path. A full rebuild goes
 * from bank to tree with a flag set, so that its selection changes do not write to the bank.
 */
#include "app/metasprites/animation_tree_view.h"

#include "app/metasprites/main_view_meta_sprites.h"
#include "app/metasprites/meta_sprite_dialogs.h"
#include "foundation/message_service.h"
#include "foundation/name_text.h"
#include "foundation/string_table.h"
#include "history/workspace_history.h"
#include "spriteeditor/meta_sprite_animation.h"
#include "spriteeditor/sprite_bank.h"

CAnimationTreeView::CAnimationTreeView(CMainViewMetaSprites* page, QWidget* parent)
    : CElementTreeView(parent, true, true), m_page(page)
{
    if (!CreateTree(QString::fromLatin1(kGlobalCategory))) GetMessageService().ShowString(IDS_CANT_CREATE_GLOBAL_CATEGORY);
}

QString CAnimationTreeView::FromName(const std::string& name)
{
    return NameText(name);
}

std::string CAnimationTreeView::ToName(const QString& text)
{
    // The items show stored names, whose bytes always come back.
    std::string name;
    NameBytes(text, &name);
    return name;
}

// Category 0 becomes the root item and the others follow in bank order, which makes top-level
// indexes equal category indexes. The flag covers clear() as well as the final selection, because
// both can change the current item.
void CAnimationTreeView::RebuildFromBank()
{
    m_rebuilding = true;
    clear();
    const CSpriteBank& bank = GetSpriteBank();
    const CAnimationCategories& categories = bank.Categories();
    CreateTree(FromName(categories.GetName(0)));
    for (int32_t i = 1; i < categories.GetCount(); ++i) AddRootItem(FromName(categories.GetName(i)));
    QTreeWidgetItem* current = nullptr;
    for (int32_t i = 0; i < bank.GetAnimationCount(); ++i) {
        const CMetaSpriteAnimation* animation = bank.GetAnimation(i);
        // topLevelItem gives null for an index outside the tree; such an animation is shown under
        // the root category.
        QTreeWidgetItem* category = topLevelItem(animation->GetCategory());
        if (!category) category = RootItem();
        QTreeWidgetItem* item = InsertItem(category, FromName(animation->GetName()), -1);
        category->setExpanded(true);
        if (animation == bank.GetCurrentAnimation()) current = item;
    }
    // Selected after the loop, when the tree is complete; without a current animation nothing is
    // selected here.
    if (current) setCurrentItem(current);
    m_rebuilding = false;
}

int32_t CAnimationTreeView::SelectedCategory() const
{
    QTreeWidgetItem* selected = SelectedItem();
    // A top-level item has no parent. With an animation selected, or nothing, the result is 0, the
    // global category, not the category of the selected animation.
    return selected && !selected->parent() ? indexOfTopLevelItem(selected) : 0;
}

bool CAnimationTreeView::AddAnimationItem(const std::string& name, QTreeWidgetItem* parent)
{
    if (!parent) {
        QTreeWidgetItem* selected = SelectedItem();
        // The same choice as SelectedCategory makes, so an item added without a parent lands under
        // the category a new animation gets in the bank.
        parent = selected && !selected->parent() ? selected : RootItem();
    }
    QTreeWidgetItem* item = parent ? InsertItem(parent, FromName(name), -1) : nullptr;
    if (!item) {
        GetMessageService().ShowString(IDS_CANT_UPDATE_VIEW);
        return false;
    }
    parent->setExpanded(true);
    return true;
}

// False refuses the rename and leaves the bank as it was. All checks come before SetName: the text
// must convert to a name, the name must be free, and the animation must still be found by its old
// text.
bool CAnimationTreeView::OnRenameItem(const QString& oldText, const QString& newText)
{
    CSpriteBank& bank = GetSpriteBank();
    std::string newName;
    if (!NameBytesOrSay(newText, &newName)) return false;
    if (bank.FindAnimation(newName.c_str())) {
        GetMessageService().ShowString(IDS_ANIMATION_EXISTS);
        return false;
    }
    CMetaSpriteAnimation* animation = bank.FindAnimation(ToName(oldText).c_str());
    if (!animation) {
        GetMessageService().ShowString(IDS_ANIMATION_MISSING);
        return false;
    }
    animation->SetName(newName);
    // The recorded commands find their animation by the old name: none of them could be undone
    // or redone any more.
    GetWorkspaceHistory().Reset();
    // Posted, so the panes handle the change after this call has returned to the event loop.
    if (m_page) m_page->PostToPanes(WM_SPRITE_ANIMATION_CHANGED, 0);
    return true;
}

// On Cancel the result is false and the caller's name stays untouched.
bool CAnimationTreeView::AskCategoryName(QString* name)
{
    CNewCategoryDialog dialog(this);
    if (!RunModalDialog(dialog)) return false;
    *name = FromName(dialog.GetName());
    return true;
}

void CAnimationTreeView::OnRightButtonDown(QPoint position)
{
    const Hit hit = HitTest(position);
    // The hit test works in viewport coordinates, the popup in screen coordinates.
    const QPoint global = viewport()->mapToGlobal(position);
    int32_t command = 0;
    if (hit.item && hit.onLabel) {
        if (hit.item->parent()) return; // an animation has no menu
        // The category is selected before the command runs, because creating an animation asks
        // SelectedCategory where to put it.
        setCurrentItem(hit.item);
        command = RunPopup({{QString::fromLatin1(LoadText(IDS_CREATE_SPRITE_ANIMATION)),
                             CMainViewMetaSprites::kCmdCreateAnimation}},
                           global);
    } else {
        command = RunPopup({{QString::fromLatin1(LoadText(IDS_ADD_ANIMATION_CATEGORY)),
                             CMainViewMetaSprites::kCmdAddCategory}},
                           global);
    }
    if (command && m_page) m_page->HandleCommand(command);
}

bool CAnimationTreeView::OnRenameCategory(QTreeWidgetItem* item, const QString& newText)
{
    std::string name;
    // The bank is reached only when the text converts to a name; the item's top-level index picks
    // the category.
    return NameBytesOrSay(newText, &name) && GetSpriteBank().Categories().Rename(indexOfTopLevelItem(item), name);
}

bool CAnimationTreeView::OnAddCategory(const QString& name)
{
    // Appended to the bank's categories as its item is appended to the tree's top level.
    GetSpriteBank().Categories().Add(ToName(name));
    return true;
}

// Called with the item at its new place, whose parent gives the target category. An item without a
// parent is no animation and moves nothing in the bank.
void CAnimationTreeView::OnItemMoved(QTreeWidgetItem* newItem, QTreeWidgetItem*)
{
    CSpriteBank& bank = GetSpriteBank();
    CMetaSpriteAnimation* animation = bank.FindAnimation(ToName(newItem->text(0)).c_str());
    if (animation && newItem->parent()) bank.MoveAnimationToCategory(animation, indexOfTopLevelItem(newItem->parent()));
}

// Makes the animation behind the item current in the bank, unless the selection comes from a
// rebuild.
void CAnimationTreeView::OnSelectionChanged(QTreeWidgetItem* item)
{
    if (m_rebuilding || !item || !item->parent()) return; // a category changes nothing
    CSpriteBank& bank = GetSpriteBank();
    CMetaSpriteAnimation* animation = bank.FindAnimation(ToName(item->text(0)).c_str());
    if (!animation) {
        GetMessageService().ShowString(IDS_ANIMATION_MISSING);
        return;
    }
    bank.SetCurrentAnimation(animation);
}
