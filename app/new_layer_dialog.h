#pragma once
#include "app/map_dialog_base.h"

// "Create new layer": the name of the layer to create, proposed by the caller. No check here; the
// command that creates the layer refuses an existing name.
class CNewLayerDialog : public CMapDialogBase
{
    Q_OBJECT

public:
    static constexpr int32_t kTemplateId = 163;
    static constexpr int32_t kIdName = 1050;

    explicit CNewLayerDialog(const std::string& name, QWidget* parent = nullptr);

    // The name; the edit's text once OK was pressed.
    const std::string& GetName() const { return m_name; }

public slots:
    void accept() override;

private:
    std::string m_name;
    QLineEdit* m_edit;
};
