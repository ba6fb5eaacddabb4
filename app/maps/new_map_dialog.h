#pragma once
#include "app/shell/name_dialog_base.h"

// "Create new map": the name of the map to create, proposed by the caller. An empty name is refused
// here; the page refuses an existing one.
class CNewMapDialog : public CNameDialogBase
{
    Q_OBJECT

public:
    static constexpr int32_t kTemplateId = 165;
    static constexpr int32_t kIdName = 1052;

    explicit CNewMapDialog(const std::string& name, QWidget* parent = nullptr);
};
