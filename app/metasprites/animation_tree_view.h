#pragma once
#include "app/shell/element_tree_view.h"
#include "spriteeditor/animation_categories.h"

#include <cstdint>
#include <string>

class CMainViewMetaSprites;

// "AnimListView": the animations in categories. The top-level items are the bank's categories in
// their order, "Global Animations" first, and under each its animations in the bank's order, so
// the tree can always be built again from the bank. Selecting an animation makes it the current
// one, renaming its label renames the animation, renaming a category's label renames the category,
// and animations are dragged from one category into another (landing last in it). A right click
// offers "Create new sprite animation..." on a category's label and "Add new animation
// category..." beside the labels; the page carries both out.
class CAnimationTreeView : public CElementTreeView
{
    Q_OBJECT

public:
    static constexpr const char* kGlobalCategory = CAnimationCategories::kGlobalCategory;

    explicit CAnimationTreeView(CMainViewMetaSprites* page, QWidget* parent = nullptr);

    // Builds the tree anew from the bank's categories and animations; the current animation's item
    // is selected (without making it current again).
    void RebuildFromBank();
    // The category a new animation goes into: the selected category, else "Global Animations".
    int32_t SelectedCategory() const;

    // Appends name under parent; without one, under the selected category, else under "Global
    // Animations". The parent is expanded.
    bool AddAnimationItem(const std::string& name, QTreeWidgetItem* parent = nullptr);

    static QString FromName(const std::string& name);
    static std::string ToName(const QString& text);

protected:
    bool OnRenameItem(const QString& oldText, const QString& newText) override;
    bool OnRenameCategory(QTreeWidgetItem* item, const QString& newText) override;
    bool OnAddCategory(const QString& name) override;
    void OnItemMoved(QTreeWidgetItem* newItem, QTreeWidgetItem* oldItem) override;
    bool AskCategoryName(QString* name) override;
    void OnRightButtonDown(QPoint position) override;
    void OnSelectionChanged(QTreeWidgetItem* item) override;

private:
    CMainViewMetaSprites* m_page;
    // While the tree is rebuilt, selecting an item only shows what is current.
    bool m_rebuilding = false;
};
