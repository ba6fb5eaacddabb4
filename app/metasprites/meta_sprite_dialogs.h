#pragma once
#include "app/shell/modal_dialog_runner.h"
#include "app/shell/name_dialog_base.h"

// "Create new sprite animation": the name of the animation to create, proposed by the page. An
// empty name is refused here (an animation without a name has no label to click in the tree); the
// page refuses a name that is taken.
class CNewAnimationDialog : public CNameDialogBase
{
    Q_OBJECT

public:
    static constexpr int32_t kTemplateId = 131;
    static constexpr int32_t kIdName = 1004;

    explicit CNewAnimationDialog(const std::string& name, QWidget* parent = nullptr);
};

// "Create new category": the name of a new category of the animation tree, empty at start.
class CNewCategoryDialog : public CNameDialogBase
{
    Q_OBJECT

public:
    static constexpr int32_t kTemplateId = 136;
    static constexpr int32_t kIdName = 1020;

    explicit CNewCategoryDialog(QWidget* parent = nullptr);
};
