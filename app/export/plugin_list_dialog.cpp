/*
 * Lists the exporter plugins found in a directory and keeps the one chosen. The constructor builds
 * the widgets and then fills the list, reading each library's information on the way. Each line
 * shows a file name and carries the full path as item data, which both the information dialog and
 * accept() read back.
 */
#include "app/export/plugin_list_dialog.h"

#include "app/shell/modal_dialog_runner.h"
#include "app/export/plugin_info_dialog.h"
#include "app/shell/process_objects.h"
#include "foundation/message_service.h"
#include "foundation/string_table.h"
#include "foundation/wait_cursor.h"
#include "plugins/plugin_library_scan.h"
#include "plugins/plugin_loader.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CPluginListDialog::CPluginListDialog(uint32_t kindMask, QWidget* parent, const std::string& directory)
    : QDialog(parent), m_kindMask(kindMask),
      m_directory(directory.empty() ? std::string(GetPluginDirectory().TextOrEmpty()) : directory)
{
    setObjectName(QStringLiteral("PluginListDialog"));
    setProperty("dialogId", kTemplateId);
    setWindowTitle(QStringLiteral("Plugin List"));

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("pluginList"));
    m_list->setProperty("controlId", kIdList);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { ShowInformation(); });

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* information = buttons->addButton(QStringLiteral("Plugin informations"), QDialogButtonBox::ActionRole);
    information->setObjectName(QStringLiteral("informationButton"));
    information->setProperty("controlId", kIdInformation);
    // Leaves Enter to OK, the default button set below.
    information->setAutoDefault(false);
    buttons->addButton(QDialogButtonBox::Ok)->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(information, &QPushButton::clicked, this, [this] { ShowInformation(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(QStringLiteral("Available plugins : "), this));
    column->addWidget(m_list, 1);
    column->addWidget(buttons);
    resize(360, 260);

    // Comes last because it adds to m_list, which must exist by then.
    FillList();
}

void CPluginListDialog::FillList()
{
    CWaitCursor wait;
    for (const PluginLibrary& library : FindPluginLibraries(m_directory.c_str())) {
        CPluginInfo info;
        // The information is read before the type and the mask are tested, so a mask without the
        // exporter bit still reads every library and leaves the list empty.
        if (GetPluginInfo(library.Path().c_str(), info) && info.type == QM_PLUGIN_TYPE_EXPORTER &&
            (m_kindMask & kKindExporters))
        {
            // Giving the list as parent both appends the item and makes the list its owner.
            auto* item = new QListWidgetItem(QString::fromLocal8Bit(library.fileName.c_str()), m_list);
            item->setData(Qt::UserRole, QString::fromLocal8Bit(library.Path().c_str()));
        }
    }
    // With a first line selected, OK and the information button have something to work on at once.
    if (m_list->count() > 0) m_list->setCurrentRow(0);
}

// Reads the library again instead of keeping what FillList read, so this can fail for a line that
// was listed.
void CPluginListDialog::ShowInformation()
{
    const QListWidgetItem* item = m_list->currentItem();
    if (!item) return;
    CPluginInfo info;
    if (!GetPluginInfo(LinePath(*item).c_str(), info)) {
        GetMessageService().ShowString(IDS_CANT_GET_PLUGIN_INFO);
        return;
    }
    CPluginInfoDialog dialog(info, this);
    RunModalDialog(dialog);
}

// Reverses the conversion made in FillList; both sides must use the same encoding for the path to
// open the same file.
std::string CPluginListDialog::LinePath(const QListWidgetItem& item)
{
    return item.data(Qt::UserRole).toString().toLocal8Bit().toStdString();
}

// With no current line the selection stays as it was, which is empty in a new dialog, and the
// dialog still closes as accepted.
void CPluginListDialog::accept()
{
    if (const QListWidgetItem* item = m_list->currentItem()) {
        m_selectedFileName = item->text().toLocal8Bit().toStdString();
        m_selectedPath = LinePath(*item);
    }
    QDialog::accept();
}

// Clears what an earlier OK on the same dialog may have left; Escape and closing the window end up
// here too.
void CPluginListDialog::reject()
{
    m_selectedFileName.clear();
    m_selectedPath.clear();
    QDialog::reject();
}
