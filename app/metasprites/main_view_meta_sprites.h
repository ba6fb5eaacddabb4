// app/metasprites: the MetaSprites page, where sprite sheets are cut into sprites and frames are
// put together into animations.
//   - the page (this file), its splitter bar and its notices to the panes;
//   - the animation tree, the layers view and the animation view with its play bar, frame scroll
//     bar and tool panel;
//   - the three strips below: sprites, frames and the current animation;
//   - the page's dialogs: new animation and category, set speed, frames selection.
// The sprite bank and its commands live in spriteeditor/, which needs no widgets.
#pragma once
#include "spriteeditor/meta_sprite_page.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <string>

class CAnimationTreeView;
class CMetaSpriteAnimation;
class CMetaSpriteLayersView;
class CMetaSpriteStripView;

// The "MetaSprites" page of the tabbed view (window name "MetaSpritesMainView"). It owns the seven
// panes of the metasprite editor, lays them out in percent of its client area around a horizontal
// bar the user drags up and down, creates new animations and carries the page's notices to every
// window below it.
//
// Above the bar: the animation tree, the layers view and the animation view, side by side; below
// it the animation strip, the frames strip and the sprites strip, one above the other.
class CMainViewMetaSprites : public QWidget, public CMetaSpritePage
{
    Q_OBJECT

public:
    // The panes in creation order (which is also the order notices reach them).
    enum Pane : int32_t {
        kSpritesStrip = 0,
        kFramesStrip,
        kAnimationStrip,
        kLayersView,
        kAnimationTree,
        kSplitter,
        kAnimationView,
        kPaneCount,
    };

    struct PaneInfo
    {
        const char* windowName;
        int32_t childId;
    };
    static const std::array<PaneInfo, kPaneCount> kPanes;

    // The commands of the animation tree's popups that the page carries out.
    static constexpr int32_t kCmdCreateAnimation = 32773;
    static constexpr int32_t kCmdAddCategory = 101;

    static constexpr float kInitialSplitPosition = 61.226f;
    static constexpr float kBarHeight = 2.0f;
    // The bar's middle stays within these percentages of the client height while it is dragged.
    static constexpr float kMinDragPercent = 50.0f;
    static constexpr float kMaxDragPercent = 90.0f;

    explicit CMainViewMetaSprites(QWidget* parent = nullptr);
    ~CMainViewMetaSprites() override;

    QWidget* GetPane(Pane pane) const { return m_panes[size_t(pane)]; }
    CMetaSpriteStripView* Strip(Pane strip) const;
    CAnimationTreeView* AnimationTree() const;
    CMetaSpriteLayersView* LayersView() const;

    // Rectangle of a child placed at (x, y) percent of a client area with size (w, h) percent,
    // with the single-precision hundredth the placement has always used (a pane of 100 % on a
    // 1000-pixel page is 999 pixels wide).
    static QRect PercentRect(QSize client, float x, float y, float w, float h);
    // Places every pane after a size change or a step of the bar's drag.
    void Relayout();

    float GetSplitPosition() const { return m_splitPosition; }
    float GetBarHeight() const { return m_barHeight; }
    bool IsDraggingSplitter() const { return m_dragging; }
    // The bar's drag: a left press on the bar starts it, moves with the left button down follow
    // the pointer's y in page coordinates, the release ends it.
    void BeginSplitterDrag();
    void DragSplitterTo(int y);
    void EndSplitterDrag();

    // base, or base followed by the first number that makes a name no animation has (ignoring case).
    static std::string MakeUniqueAnimationName(const char* base);
    // Asks for a name and adds a new, empty animation of that name to the bank and the tree; it
    // becomes the current animation. Null when cancelled or refused.
    CMetaSpriteAnimation* CreateNewAnimation();
    // The commands of the animation tree's popups; false for any other command.
    bool HandleCommand(int32_t commandId);

    // CMetaSpritePage
    void PostToPanes(int32_t notice, int32_t wParam) override;
    void UpdateSpriteStrips() override;
    void RefreshFromBank() override;
    // The notice delivered at once to every pane below the page (the playback's select-entry).
    void SendToPanes(int32_t notice, int32_t wParam);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* MakePane(Pane pane);
    // Every widget of the page repaints (the scroll areas' viewports included).
    void RepaintPanes();
    void Place(Pane pane, float x, float y, float w, float h);

    std::array<QWidget*, kPaneCount> m_panes{};
    float m_splitPosition = kInitialSplitPosition;
    float m_barHeight = kBarHeight;
    bool m_dragging = false;
};

// Makes the page's animation view: the pane that shows and plays the current animation.
QWidget* MakeMetaSpriteAnimationView(CMetaSpritePage* page, QWidget* parent);
