/*
 * Turns a message into a modal box and the button pressed into a bool; Present runs what BuildBox
 * prepares.
 */
#include "app/shell/box_message_service.h"

#include "foundation/name_text.h"

#include <QMessageBox>

std::unique_ptr<QMessageBox> CBoxMessageService::BuildBox(const UserMessage& message) const
{
    auto box = std::make_unique<QMessageBox>(m_parent);
    box->setWindowTitle(DisplayText(message.caption));
    // The string table's texts are plain ASCII; what they say about (paths, names) is shown as
    // everywhere else.
    box->setText(DisplayText(message.text));
    // Keeps a path or name that contains markup from being rendered as rich text.
    box->setTextFormat(Qt::PlainText);
    if (message.IsQuestion()) {
        box->setIcon(QMessageBox::Question);
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(QMessageBox::Yes);
    } else {
        box->setIcon(QMessageBox::NoIcon);
        box->setStandardButtons(QMessageBox::Ok);
    }
    return box;
}

bool CBoxMessageService::Present(const UserMessage& message)
{
    std::unique_ptr<QMessageBox> box = BuildBox(message);
    int answer = box->exec();
    // A report yields true however it is closed; a question yields true only for Yes, so Escape
    // counts as No.
    return !message.IsQuestion() || answer == QMessageBox::Yes;
}
