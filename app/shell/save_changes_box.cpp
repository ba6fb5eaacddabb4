/*
 * Builds the question box separately from running it, so its text and buttons can be examined
 * without entering the modal loop, and translates the pressed button into the document's answer.
 */
#include "app/shell/save_changes_box.h"

#include "foundation/message_service.h"

#include <QMessageBox>

std::unique_ptr<QMessageBox> BuildSaveChangesBox(QWidget* parent, const std::string& question)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(QString::fromLatin1(kMessageCaption));
    // With the default automatic format, a question containing something like "<b>" could be
    // rendered as markup instead of shown literally.
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(question));
    box->setIcon(QMessageBox::Warning);
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box->setDefaultButton(QMessageBox::Yes);
    box->setEscapeButton(QMessageBox::Cancel);
    return box;
}

CQuillmereDoc::SaveChangesAnswer AskSaveChangesWithBox(QWidget* parent, const std::string& question)
{
    std::unique_ptr<QMessageBox> box = BuildSaveChangesBox(parent, question);
    switch (box->exec()) {
    case QMessageBox::Yes:
        return CQuillmereDoc::SaveChangesAnswer::Yes;
    case QMessageBox::No:
        return CQuillmereDoc::SaveChangesAnswer::No;
    default:
        return CQuillmereDoc::SaveChangesAnswer::Cancel;
    }
}
