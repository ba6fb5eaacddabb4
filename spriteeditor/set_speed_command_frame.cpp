/*
 * Edits, stores and draws the speed of a playback command; EditParameters goes through SetSpeed,
 * which marks the workspace only when the value differs.
 */
#include "spriteeditor/set_speed_command_frame.h"

#include "foundation/paragraph.h"
#include "history/workspace_history.h"
#include "spriteeditor/speed_dialog_service.h"

#include <QColor>
#include <QPainter>

#include <algorithm>

bool CSetSpeedCommandFrame::EditParameters()
{
    // The dialog works on a copy, so a cancelled or too small answer leaves m_speed alone.
    uint16_t speed = m_speed;
    if (!GetSpeedDialogService().AskSpeed(speed) || speed < CSpeedDialogService::kMinSpeed) return false;
    SetSpeed(speed);
    return true;
}

void CSetSpeedCommandFrame::SetSpeed(uint16_t speed)
{
    if (speed != m_speed) MarkWorkspaceModified();
    m_speed = speed;
}

void CSetSpeedCommandFrame::Draw(QPainter& dc, int x, int y, int w, int h) const
{
    const QColor orange(255, 124, 0);
    dc.fillRect(x, y, w, h, orange);
    dc.save();
    dc.setBackground(orange);
    dc.setPen(Qt::black);
    auto drawLine = [&](const QString& text, int top) {
        CParagraph paragraph;
        paragraph.SetText(text);
        paragraph.SetPosition(x + 4, top);
        // Clamped before the cast: a width of 2 would give -2, which wraps to 65534 in 16 bits.
        paragraph.SetWidth(uint16_t(std::max(w - 4, 0)));
        paragraph.SetHeight(uint16_t(std::max(h, 0)));
        paragraph.Draw(dc);
    };
    drawLine(QStringLiteral("Speed"), y);
    drawLine(QStringLiteral("%1 ms").arg(m_speed), y + 16);
    dc.restore();
}
