#pragma once
#include "spriteeditor/speed_dialog_service.h"

class QWidget;

// The editor's speed question: the modal "Set speed" dialog over parent.
class CQtSpeedDialogService : public CSpeedDialogService
{
public:
    explicit CQtSpeedDialogService(QWidget* parent = nullptr) : m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }

    bool AskSpeed(uint16_t& speed) override;

private:
    QWidget* m_parent;
};
