#pragma once
#include "app/shell/dialog_base.h"

class QRadioButton;

// "Layer or Map": which kind of element "Create new element..." makes. The choice (0 layer, 1 map,
// 2 none) is kept for the whole run, so the dialog opens on what was chosen last.
class CLayerOrMapDialog : public CDialogBase
{
    Q_OBJECT

public:
    static constexpr int32_t kTemplateId = 162;
    static constexpr int32_t kIdLayer = 1048;
    static constexpr int32_t kIdMap = 1049;

    explicit CLayerOrMapDialog(QWidget* parent = nullptr);

    // The remembered choice: 0 at program start.
    static int32_t Choice();
    static void SetChoice(int32_t choice);

public slots:
    void accept() override;

private:
    QRadioButton* m_layer;
    QRadioButton* m_map;
};
