/*
 * Turns scroll actions into wrapping single steps and tells the page which entry to show. Qt
 * reports an action after adjusting the slider position but before changing the value, so the old
 * value and the proposed position are both at hand.
 */
#include "app/metasprites/frame_scroll_bar.h"

#include "app/metasprites/meta_sprite_notice_event.h"
#include "spriteeditor/meta_sprite_page.h"

CFrameScrollBar::CFrameScrollBar(CMetaSpritePage* page, QWidget* parent)
    : QScrollBar(Qt::Horizontal, parent), m_page(page)
{
    setProperty("controlId", kControlId);
    setFocusPolicy(Qt::NoFocus);
    setRange(0, 1);
    setPageStep(1);
    setSingleStep(1);
    connect(this, &QAbstractSlider::actionTriggered, this, &CFrameScrollBar::OnAction);
}

// With a range of 0 to 4, a step forward from 4 gives 0 and a step back from 0 gives 4.
int CFrameScrollBar::PositionAfter(int action, int thumbPosition) const
{
    const int position = value();
    switch (action) {
    case SliderSingleStepAdd:
    case SliderPageStepAdd:
    case SliderToMaximum:
        return position >= maximum() ? minimum() : position + 1;
    case SliderSingleStepSub:
    case SliderPageStepSub:
    case SliderToMinimum:
        return position <= minimum() ? maximum() : position - 1;
    case SliderMove:
        return thumbPosition;
    default:
        return position;
    }
}

void CFrameScrollBar::OnAction(int action)
{
    // Qt has already moved the slider for the action, without wrapping; the bar decides instead.
    const int position = PositionAfter(action, sliderPosition());
    // Qt sets the value from the slider position once this handler returns, so replacing it here
    // overrides Qt's own step.
    setSliderPosition(position);
    if (m_page) m_page->PostToPanes(WM_SPRITE_SELECT_ENTRY, position);
}
