/*
 * Puts play and stop buttons and an entry scroll bar under an animation view. Clicks go straight
 * to the view, while the scroll bar follows the notices that reach event(), which reads the sprite
 * bank's current animation and passes it to UpdateEntryScrollBar(). Child positions are settled in
 * resizeEvent(), not in the constructor.
 */
#include "app/metasprites/animation_play_bar.h"

#include "app/metasprites/frame_scroll_bar.h"
#include "app/metasprites/meta_sprite_animation_view.h"
#include "app/metasprites/meta_sprite_notice_event.h"
#include "spriteeditor/meta_sprite_animation.h"
#include "spriteeditor/sprite_bank.h"

#include <QGroupBox>
#include <QIcon>
#include <QPushButton>

#include <algorithm>

namespace {

QPushButton* MakeButton(QWidget* parent, int32_t id, const char* image, const char* tip)
{
    auto* button = new QPushButton(parent);
    button->setProperty("controlId", id);
    button->setIcon(QIcon(QString::fromLatin1(image)));
    button->setToolTip(QString::fromLatin1(tip));
    // Clicking a button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->resize(CAnimationPlayBar::kButtonSize, CAnimationPlayBar::kButtonSize);
    return button;
}

} // namespace

CAnimationPlayBar::CAnimationPlayBar(CMetaSpriteAnimationView* view) : QWidget(view), m_view(view)
{
    setObjectName(QStringLiteral("AnimationPlayBar"));
    setProperty("templateId", kTemplateId);
    m_group = new QGroupBox(this);
    m_group->setProperty("controlId", kIdGroup);
    m_group->setGeometry(2, 0, 64, 40);
    m_play = MakeButton(this, kIdPlay, ":/quillmere/play.xpm", "Play");
    m_stop = MakeButton(this, kIdStop, ":/quillmere/stop.xpm", "Stop");
    m_scrollBar = new CFrameScrollBar(view ? view->Page() : nullptr, this);
    // Only the y and height last; resizeEvent() works out x and width anew.
    m_scrollBar->setGeometry(68, 13, 100, 17);
    connect(m_play, &QPushButton::clicked, this, [this] {
        if (m_view) m_view->Play();
    });
    connect(m_stop, &QPushButton::clicked, this, [this] {
        if (m_view) m_view->Stop();
    });
    resize(240, kHeight);
    UpdateEntryScrollBar(nullptr, 0);
}

void CAnimationPlayBar::UpdateEntryScrollBar(const CMetaSpriteAnimation* animation, int32_t entry)
{
    if (!animation) {
        m_scrollBar->setRange(0, 1);
        m_scrollBar->setValue(0);
        return;
    }
    // An animation without entries gives 0, which keeps the bounds of the clamp below in order.
    // With 5 entries the range is 0..4, and entry 7 shows as 4.
    const int last = std::max(animation->GetEntryCount() - 1, 0);
    m_scrollBar->setRange(0, last);
    m_scrollBar->setPageStep(1);
    m_scrollBar->setValue(std::clamp(entry, 0, last));
}

void CAnimationPlayBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QRect box = m_group->geometry();
    m_play->move(box.left() + 7, box.top() + 9);
    m_stop->move(box.left() + 33, box.top() + 9);
    // With the group at x 2 and 64 wide, the scroll bar starts at 68 and gets 172 of a 240 pixel
    // bar; a narrower bar than 68 gives it width 0.
    const int left = box.left() + box.width() + 2;
    m_scrollBar->setGeometry(left, m_scrollBar->y(), std::max(0, width() - left), m_scrollBar->height());
}

bool CAnimationPlayBar::event(QEvent* event)
{
    const int32_t notice = CMetaSpriteNoticeEvent::NoticeOf(event);
    if (!notice) return QWidget::event(event);
    const CMetaSpriteAnimation* animation = GetSpriteBank().GetCurrentAnimation();
    // Without a current animation the scroll bar keeps its range and value, yet the notice still
    // counts as handled.
    if (animation) {
        const int32_t entry = notice == WM_SPRITE_SELECT_ENTRY
                                  ? static_cast<CMetaSpriteNoticeEvent*>(event)->WParam()
                                  : (m_view ? m_view->GetCurrentEntry() : 0);
        UpdateEntryScrollBar(animation, entry);
    }
    return true;
}
