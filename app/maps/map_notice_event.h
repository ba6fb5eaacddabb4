#pragma once
#include "mapeditor/map_page.h"

#include <QEvent>

#include <cstdint>

class CStringBuf;

// One notice of the Maps page as it reaches a pane: the event type is QEvent::User plus the
// notice's offset from kWmApp (so WM_MAP_LAYER_CHANGED arrives as QEvent::User + 8), with the
// notice's two parameters. The name notices carry the (old, new) pair, valid only while the event
// is being handled.
class CMapNoticeEvent : public QEvent
{
public:
    CMapNoticeEvent(int32_t message, int32_t wParam, int32_t lParam, const CStringBuf* names = nullptr)
        : QEvent(TypeOf(message)), m_message(message), m_wParam(wParam), m_lParam(lParam), m_names(names)
    {
    }

    static QEvent::Type TypeOf(int32_t message) { return QEvent::Type(QEvent::User + (message - kWmApp)); }
    // The notice an event stands for, or 0 when the event is no map notice.
    static int32_t MessageOf(const QEvent* event)
    {
        int32_t offset = int32_t(event->type()) - int32_t(QEvent::User);
        int32_t message = kWmApp + offset;
        return message >= WM_MAP_TILESET_SELECTED && message <= WM_MAP_MAP_NAME_CHANGED ? message : 0;
    }

    int32_t Message() const { return m_message; }
    int32_t WParam() const { return m_wParam; }
    int32_t LParam() const { return m_lParam; }
    // names[0] old, names[1] new; null for the posted notices.
    const CStringBuf* Names() const { return m_names; }

private:
    int32_t m_message;
    int32_t m_wParam;
    int32_t m_lParam;
    const CStringBuf* m_names;
};
