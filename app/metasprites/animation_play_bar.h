#pragma once
#include <QWidget>

#include <cstdint>

class CFrameScrollBar;
class CMetaSpriteAnimation;
class CMetaSpriteAnimationView;
class QGroupBox;
class QPushButton;

// The strip under the animation view: play and stop buttons in a group box and the scroll bar over
// the entries of the current animation, which follows the entry shown.
class CAnimationPlayBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int32_t kTemplateId = 135;
    static constexpr int32_t kIdGroup = 1014;
    static constexpr int32_t kIdPlay = 1018;
    static constexpr int32_t kIdStop = 1019;
    static constexpr int kHeight = 42;
    static constexpr int kButtonSize = 24;

    // view: the animation view the bar belongs to (its parent).
    explicit CAnimationPlayBar(CMetaSpriteAnimationView* view);

    // Range 0 .. max(count - 1, 0) with page 1 and position min(entry, max); without an animation
    // range 0 .. 1 at position 0.
    void UpdateEntryScrollBar(const CMetaSpriteAnimation* animation, int32_t entry);

    CFrameScrollBar* ScrollBar() const { return m_scrollBar; }
    QPushButton* PlayButton() const { return m_play; }
    QPushButton* StopButton() const { return m_stop; }
    QGroupBox* Group() const { return m_group; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CMetaSpriteAnimationView* m_view;
    QGroupBox* m_group;
    QPushButton* m_play;
    QPushButton* m_stop;
    CFrameScrollBar* m_scrollBar;
};
