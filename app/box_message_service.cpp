/*
 * Turns a UserMessage into a modal message box and the button pressed into a bool; BuildBox makes
 * the box without showing it, and Present runs it.
 */
#include "app/box_message_service.h"

#include <QMessageBox>

std::unique_ptr<QMessageBox> CBoxMessageService::BuildBox(const UserMessage& message) const
{
    auto box = std::make_unique<QMessageBox>(m_parent);
    box->setWindowTitle(QString::fromLatin1(message.caption.c_str()));
    // Texts of the string table are Windows-1252; Latin-1 covers every character they use.
    box->setText(QString::fromLatin1(message.text.c_str()));
    // Keeps Qt from taking a text with markup characters for rich text.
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
    // A plain message yields true however its box is closed; a question only on Yes.
    return !message.IsQuestion() || answer == QMessageBox::Yes;
}
