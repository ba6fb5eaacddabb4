#pragma once
#include "spriteeditor/meta_sprite_page.h"

#include <QEvent>

#include <cstdint>

// One notice of the MetaSprites page as it reaches a pane (see MetaSpriteNoticeId), with its
// parameter. Its event types sit apart from the Maps page's notices, so that a pane of one page
// never mistakes a notice of the other for its own.
class CMetaSpriteNoticeEvent : public QEvent
{
public:
    CMetaSpriteNoticeEvent(int32_t notice, int32_t wParam) : QEvent(TypeOf(notice)), m_notice(notice), m_wParam(wParam) {}

    static QEvent::Type TypeOf(int32_t notice) { return QEvent::Type(kFirstType + (notice - WM_SPRITE_ANIMATION_CHANGED)); }
    // The notice an event stands for, or 0 when the event is no MetaSprites notice.
    static int32_t NoticeOf(const QEvent* event)
    {
        const int32_t notice = WM_SPRITE_ANIMATION_CHANGED + (int32_t(event->type()) - kFirstType);
        return notice >= WM_SPRITE_ANIMATION_CHANGED && notice <= WM_SPRITE_SELECT_ENTRY ? notice : 0;
    }

    int32_t Notice() const { return m_notice; }
    int32_t WParam() const { return m_wParam; }

private:
    static constexpr int32_t kFirstType = int32_t(QEvent::User) + 0x200;
    int32_t m_notice;
    int32_t m_wParam;
};
