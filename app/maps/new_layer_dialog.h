#pragma once
#include "app/shell/name_dialog_base.h"

// "Create new layer": the name of the layer to create, proposed by the caller. An empty name is
// refused here; the command that creates the layer refuses an existing one.
class CNewLayerDialog : public CNameDialogBase
{
    Q_OBJECT

public:
    static constexpr int32_t kTemplateId = 163;
    static constexpr int32_t kIdName = 1050;

    explicit CNewLayerDialog(const std::string& name, QWidget* parent = nullptr);
};
