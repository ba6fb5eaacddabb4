#pragma once
#include "app/element_tree_view.h"

#include <cstdint>
#include <string>

class CMainViewMetaSprites;

// "AnimListView": the animations in categories. The top-level items are the categories, "Global
// Animations" first; they exist only in the tree. Selecting an animation makes it the current one,
// renaming its label renames the animation, and animations are dragged from one category into
// another. A right click offers "Create new sprite animation..." on a category's label and "Add new
// animation category..." beside the labels; the page carries both out.
class CAnimationTreeView : public CElementTreeView
{
    Q_OBJECT

public:
    static constexpr const char* kGlobalCategory = "Global Animations";

    explicit CAnimationTreeView(CMainViewMetaSprites* page, QWidget* parent = nullptr);

    // Appends name under parent; without one, under the selected category, else under "Global
    // Animations". The parent is expanded.
    bool AddAnimationItem(const std::string& name, QTreeWidgetItem* parent = nullptr);

    static QString FromName(const std::string& name);
    static std::string ToName(const QString& text);

protected:
    bool OnRenameItem(const QString& oldText, const QString& newText) override;
    bool AskCategoryName(QString* name) override;
    void OnRightButtonDown(QPoint position) override;
    void OnSelectionChanged(QTreeWidgetItem* item) override;

private:
    CMainViewMetaSprites* m_page;
};
