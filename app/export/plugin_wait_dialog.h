#pragma once
#include <QDialog>
#include <functional>

class CPluginChild;
class QPushButton;
class QTimer;

// "Export": shown while a plugin works in its child process, a busy bar and a Cancel button. It
// looks at the child every few milliseconds and closes, accepted, as soon as the child has
// something to say or has ended; Cancel (or closing the window) rejects it, and the caller then
// stops the child. Run through RunModalDialog; a test's runner runs it hidden with RunHidden.
class CPluginWaitDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kPollMs = 20;

    explicit CPluginWaitDialog(CPluginChild& child, QWidget* parent = nullptr);

    QPushButton* CancelButton() const { return m_cancel; }
    // One look at the child: accepts the dialog once the child is ready.
    void Poll();
    // What exec() does, without showing the dialog or running an event loop: looks at the child
    // until it is ready (true) or the dialog is rejected (false). betweenLooks runs between two
    // looks; a test clicks Cancel there.
    bool RunHidden(const std::function<void()>& betweenLooks = {});

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CPluginChild& m_child;
    QTimer* m_timer = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_done = false;
};
