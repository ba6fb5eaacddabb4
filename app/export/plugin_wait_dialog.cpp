/*
 * Waits for a plugin's child process by pumping it until it reports its end. When shown, a timer
 * calls Poll; RunHidden does the same in its own loop without a window. Both stop through done(),
 * which sets the m_done flag they share.
 */
#include "app/export/plugin_wait_dialog.h"

#include "plugins/plugin_child.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

CPluginWaitDialog::CPluginWaitDialog(CPluginChild& child, QWidget* parent) : QDialog(parent), m_child(child)
{
    setObjectName(QStringLiteral("PluginWaitDialog"));
    setWindowTitle(QStringLiteral("Export"));

    auto* busy = new QProgressBar(this);
    // An empty range makes the bar a busy indicator, as no progress is known.
    busy->setRange(0, 0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(QStringLiteral("The export plugin is at work."), this));
    column->addWidget(busy);
    column->addWidget(buttons);
    setMinimumWidth(320);

    m_timer = new QTimer(this);
    m_timer->setInterval(kPollMs);
    connect(m_timer, &QTimer::timeout, this, &CPluginWaitDialog::Poll);
}

void CPluginWaitDialog::Poll()
{
    // Pump(0) looks without waiting, so the window stays responsive; once done, the child is not
    // touched again.
    if (!m_done && m_child.Pump(0)) accept();
}

bool CPluginWaitDialog::RunHidden(const std::function<void()>& betweenLooks)
{
    m_done = false;
    setResult(QDialog::Rejected);
    for (Poll(); !m_done; Poll()) {
        if (betweenLooks) betweenLooks();
        // betweenLooks may have ended the dialog, so m_done is tested again before the wait. This
        // Pump's result is dropped because the next Poll looks again.
        if (!m_done) m_child.Pump(kPollMs);
    }
    return result() == QDialog::Accepted;
}

// accept() and reject() both pass through here, so either one ends the loop in RunHidden.
void CPluginWaitDialog::done(int result)
{
    m_done = true;
    QDialog::done(result);
}

void CPluginWaitDialog::showEvent(QShowEvent* event)
{
    // Lets a dialog that has already finished poll again when it is shown once more.
    m_done = false;
    m_timer->start();
    QDialog::showEvent(event);
}

void CPluginWaitDialog::hideEvent(QHideEvent* event)
{
    m_timer->stop();
    QDialog::hideEvent(event);
}
