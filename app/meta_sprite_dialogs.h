#pragma once
#include "app/name_dialog_base.h"

#include <functional>

class QDialog;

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

// The modal loop of the MetaSprites page's dialogs: true when the user confirmed. Tests install a
// runner that answers the dialog instead; the setter returns the runner it replaces, and an empty
// one restores the modal loop.
using MetaSpriteDialogRunner = std::function<bool(QDialog&)>;
bool RunMetaSpriteDialog(QDialog& dialog);
MetaSpriteDialogRunner SetMetaSpriteDialogRunner(MetaSpriteDialogRunner runner);
