#pragma once
#include "app/metasprites/frames_selection_service.h"

class QWidget;

// The editor's question: the modal "Frames selection" dialog over parent.
class CQtFramesSelectionService : public CFramesSelectionService
{
public:
    explicit CQtFramesSelectionService(QWidget* parent = nullptr) : m_parent(parent) {}

    bool AskTargetFrames(int32_t& choice) override;

private:
    QWidget* m_parent;
};
