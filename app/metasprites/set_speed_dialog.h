#pragma once
#include "app/shell/dialog_base.h"

#include <cstdint>

class QLineEdit;

// "Set speed": the milliseconds a <SetSpeed> command waits between the current frame and the next,
// an unsigned integer from 16 to 65535.
class CSetSpeedDialog : public CDialogBase
{
    Q_OBJECT

public:
    static constexpr int32_t kTemplateId = 143;
    static constexpr int32_t kIdSpeed = 1029;

    explicit CSetSpeedDialog(QWidget* parent = nullptr, uint16_t speed = 100);

    uint16_t GetSpeed() const { return m_speed; }
    QLineEdit* SpeedEdit() const { return m_edit; }

public slots:
    // Closes only when the field holds an integer in range.
    void accept() override;

private:
    uint16_t m_speed;
    QLineEdit* m_edit;
};
