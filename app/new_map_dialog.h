#pragma once
#include "app/map_dialog_base.h"

// "Create new map": the name of the map to create, proposed by the caller. No check here; the page
// refuses an existing name.
class CNewMapDialog : public CMapDialogBase
{
    Q_OBJECT

public:
    static constexpr int32_t kTemplateId = 165;
    static constexpr int32_t kIdName = 1052;

    explicit CNewMapDialog(const std::string& name, QWidget* parent = nullptr);

    // The name; the edit's text once OK was pressed.
    const std::string& GetName() const { return m_name; }

public slots:
    void accept() override;

private:
    std::string m_name;
    QLineEdit* m_edit;
};
