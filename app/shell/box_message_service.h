#pragma once
#include "foundation/message_service.h"

#include <memory>

class QMessageBox;
class QWidget;

// The editor's message service: a modal QMessageBox with the message's caption, OK for reports and
// Yes/No for questions.
class CBoxMessageService : public CMessageService
{
public:
    // parent: window the boxes are centred on (may be null).
    explicit CBoxMessageService(QWidget* parent = nullptr) : m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }

    bool Present(const UserMessage& message) override;

    // The box Present shows, built but not shown.
    std::unique_ptr<QMessageBox> BuildBox(const UserMessage& message) const;

private:
    QWidget* m_parent;
};
