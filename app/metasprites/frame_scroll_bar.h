#pragma once
#include <QScrollBar>

#include <cstdint>

class CMetaSpritePage;

// The play bar's scroll bar over the entries of the current animation. It moves itself, one
// position at a time with wrapping at both ends, and then asks the page's panes to show the entry
// of its position.
class CFrameScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    static constexpr int32_t kControlId = 1012;

    explicit CFrameScrollBar(CMetaSpritePage* page, QWidget* parent = nullptr);

    // The position a scroll action leads to from the bar's current one: line, page and end moves
    // step by one and wrap; thumb moves take the thumb's position; anything else stays.
    int PositionAfter(int action, int thumbPosition) const;

private:
    void OnAction(int action);

    CMetaSpritePage* m_page;
};
