/*
 * Shows a plugin's details in a form of read-only boxes. The constructor turns each field into
 * text and hands it to AddBox, which names the box after its control id; BoxText later finds the
 * box by that same name.
 */
#include "app/export/plugin_info_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

CPluginInfoDialog::CPluginInfoDialog(const CPluginInfo& info, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PluginInfoDialog"));
    setProperty("dialogId", kTemplateId);
    setWindowTitle(QStringLiteral("Plugin informations"));

    auto* form = new QFormLayout;
    // The file name is in the locale's encoding, the plugin's own name in UTF-8, so the two need
    // different conversions.
    AddBox(form, "Plugin filename : ", kIdFileName, QString::fromLocal8Bit(info.fileName.TextOrEmpty()));
    AddBox(form, "Plugin name     : ", kIdName, QString::fromUtf8(info.name.TextOrEmpty()));
    AddBox(form, "Plugin type       :", kIdType, TypeText(info.type));
    AddBox(form, "Plugin version  : ", kIdVersion, VersionText(info.version));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(buttons);
    setMinimumWidth(420);
}

QLineEdit* CPluginInfoDialog::AddBox(QFormLayout* form, const char* label, int32_t id, const QString& text)
{
    auto* box = new QLineEdit(text, this);
    box->setReadOnly(true);
    // Id 1056 gives "box1056"; BoxText must build the name the same way.
    box->setObjectName(QStringLiteral("box%1").arg(id));
    box->setProperty("controlId", id);
    // A text longer than the box shows its beginning, not its end.
    box->setCursorPosition(0);
    form->addRow(QString::fromLatin1(label), box);
    return box;
}

QString CPluginInfoDialog::BoxText(int32_t id) const
{
    const auto* box = findChild<QLineEdit*>(QStringLiteral("box%1").arg(id));
    return box ? box->text() : QString();
}

QString CPluginInfoDialog::TypeText(int32_t type)
{
    return type == QM_PLUGIN_TYPE_EXPORTER ? QStringLiteral("Exporter") : QString();
}

// The cast makes a negative version print as its 32 bits: -1 gives "0xFFFFFFFF". Only the digits
// are upper-cased, so the prefix keeps its small x.
QString CPluginInfoDialog::VersionText(int32_t version)
{
    return QStringLiteral("0x") + QString::number(static_cast<uint32_t>(version), 16).toUpper();
}
