/*
 * Builds a small fixed-size box: the icon beside the version line, with an OK button below.
 */
#include "app/shell/about_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CAboutDialog::CAboutDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutDialog"));
    setProperty("dialogId", 100);
    setWindowTitle(QString::fromLatin1(kCaption));

    auto* icon = new QLabel(this);
    // The path resolves only once InitAppResources has registered the images; before that the
    // label stays blank.
    icon->setPixmap(QPixmap(QStringLiteral(":/quillmere/quillmere.xpm")));
    auto* version = new QLabel(QString::fromLatin1(kVersionLine), this);
    version->setObjectName(QStringLiteral("versionLine"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(version, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addWidget(buttons);
    // Done last, because the hint must cover the widgets the layout holds.
    setFixedSize(sizeHint());
}
