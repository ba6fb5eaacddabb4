#pragma once
#include "app/shell/checker_painter.h"
#include "app/shell/grid_painter.h"
#include "spriteeditor/meta_sprite_page.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class CAnimationEntry;
class CAnimationPlayBar;
class CAnimationToolPanel;
class CEditCommand;
class CFramesSelectionService;
class CMetaSpriteAnimation;
class CMetaSpriteFrame;
class CQtFramesSelectionService;
class CQtWindowTimers;
class CWindowTimers;
class sdm_cDrawingContext;

// The "AnimationView" pane of the MetaSprites page: the current entry of the current animation
// enlarged (zoom 1 to 16) with its hotspots as small circles, the tools that select, add, move and
// delete hotspots (each edit an undoable command over a range of entries) and choose an entry's
// anchor, panning, and playback on timer 1. The play bar lies along its bottom, the tool panel at
// its right; what is left is the drawing area.
//
// Screen positions are the pane's pixels. The frame's top-left corner sits at the centre of the
// drawing area (lowered to a multiple of the zoom) moved by the display offset; in anchor mode the
// entry's anchor hotspot sits there instead.
class CMetaSpriteAnimationView : public QWidget, public CMetaSpriteView
{
    Q_OBJECT

public:
    static constexpr int32_t kPlaybackTimer = 1;
    static constexpr int32_t kMinZoom = 1;
    static constexpr int32_t kMaxZoom = 16;
    static const QColor kGridColour;
    static const QColor kCheckerColourA;
    static const QColor kCheckerColourB;
    // Hotspot markers are circles in squares of max(zoom, kMarkerSize) pixels.
    static constexpr int32_t kMarkerSize = 8;

    // page: the page whose panes hear the view's notices (null: the view and its bars only).
    explicit CMetaSpriteAnimationView(CMetaSpritePage* page, QWidget* parent = nullptr);
    ~CMetaSpriteAnimationView() override;

    // CMetaSpriteView: the hotspot commands repaint the drawing area after each step.
    CMetaSpritePage* Page() const override { return m_page; }
    void RefreshAfterCommand() override;

    int32_t GetZoom() const { return m_zoom; }
    // Clamps to kMinZoom..kMaxZoom; the grid and the checkerboard follow; repaints.
    void SetZoom(int32_t zoom);
    QPoint GetDisplayOffset() const { return m_offset; }
    // In frame pixels; repaints.
    void SetDisplayOffset(int32_t x, int32_t y);
    bool IsGridOn() const { return m_gridOn; }
    void SetGridOn(bool on);
    bool IsAnchorMode() const { return m_anchorMode; }
    void SetAnchorMode(bool on);
    bool IsCheckerboardOn() const { return m_checkerboardOn; }
    void SetCheckerboardOn(bool on);

    // Index of the entry shown, and of the entry the next playback tick starts from.
    int32_t GetCurrentEntry() const { return m_currentEntry; }
    int32_t GetNextEntry() const { return m_nextEntry; }
    // The current entry's frame when it is a sprite-frame entry of the current animation, else null.
    CMetaSpriteFrame* GetCurrentFrame() const;

    // Playback of the current animation on timer 1 at its speed; false (after "ERROR : Can't play
    // animation") when the timer cannot run, or without an animation.
    bool Play();
    // The stop button: playback stops and the keyboard goes to the view.
    void Stop();
    bool IsPlaying() const { return m_playing; }
    // The milliseconds playback waits between two shown entries: the animation's speed when it
    // starts, then that of each <SetSpeed> entry passed. It lasts while the same animation is
    // shown, so the next Play goes on at the speed the last one left; the animation's own speed,
    // which the workspace stores, is never changed by playing it. 0 before the first Play.
    uint16_t GetPlaySpeed() const { return m_playSpeed; }
    // A tick of a timer: timer 1 shows the next sprite-frame entry, running the <SetSpeed> entries
    // met on the way; other timers are not the view's.
    void OnTimer(int32_t id);

    // The screen rectangle of the current frame's picture shown with the offset (ox, oy); false
    // without a shown sprite-frame entry, its picture or its anchor hotspot.
    bool GetFrameRect(int32_t ox, int32_t oy, QRect* rect);
    // Top-left of the marker of a hotspot at a frame point, and the frame point under a screen point.
    QPoint FrameToScreen(QPoint frame);
    QPoint ScreenToFrame(QPoint screen);
    // The last hotspot of the current frame whose marker holds the point, or -1.
    int32_t HitTestHotSpot(QPoint screen);
    // The entries a hotspot edit applies to: with Ctrl in state, as the "Frames selection" question
    // answers (all, from the current entry on, or up to it); else the current entry. False without
    // an animation, on Cancel, with no choice, or for an empty range.
    bool AskEntryRange(const CMetaSpriteAnimation* animation, Qt::KeyboardModifiers state, int32_t* first,
                       int32_t* last);

    // Selected hotspot indices in selection order.
    const std::vector<int32_t>& GetSelection() const { return m_selection; }
    void SelectHotSpot(int32_t index);
    void DeselectHotSpot(int32_t index);
    bool IsSelected(int32_t index) const;

    // The client area left of the tool panel and above the play bar.
    QRect GetDrawingArea() const { return m_drawingArea; }
    CAnimationPlayBar* PlayBar() const { return m_playBar; }
    CAnimationToolPanel* ToolPanel() const { return m_toolPanel; }

    // The timers playback runs on (not owned; null: the view's own Qt timers).
    void SetWindowTimers(CWindowTimers* timers);
    // Who answers the "Frames selection" question (not owned; null: the dialog).
    void SetFramesSelectionService(CFramesSelectionService* service);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Playback stops, the focus stays where it is.
    void StopTimer();
    CMetaSpriteAnimation* Animation() const;
    CAnimationEntry* CurrentEntry() const;
    // Where frame pixel (0, 0) lies on the screen; false when no frame is shown.
    bool FrameOrigin(QPoint* origin);
    void OnNotice(int32_t notice, int32_t wParam);
    void ShowEntry(int32_t entry);
    // The page's panes hear a notice later (posted) or at once (sent, depth first below the page).
    void PostNotice(int32_t notice, int32_t wParam);
    void SendNotice(int32_t notice, int32_t wParam);
    // Hands a command to the history; a command that cannot be made or fails is reported.
    void Execute(std::unique_ptr<CEditCommand> command, uint32_t whenFailed);
    void ClearSelection();

    void Layout();
    // One complete picture of the drawing area.
    void Draw(sdm_cDrawingContext& dc);
    void DrawFrame(sdm_cDrawingContext& dc, const QRect& frameRect);
    void DrawHotSpots(sdm_cDrawingContext& dc);
    void DrawMovePreview(sdm_cDrawingContext& dc);
    void DrawMarker(sdm_cDrawingContext& dc, QPoint at, const QColor& pen, const QColor& fill) const;
    void DrawName(sdm_cDrawingContext& dc, const QString& name) const;

    void PressLeft(QPoint at, int32_t tool);
    void Pan(QPoint at);
    // A select-tool release: a click (anchor == end) picks the marker under it, a band every hotspot in it.
    void UpdateSelection(QPoint anchor, QPoint end, Qt::KeyboardModifiers state);
    void FinishMove(QPoint at, Qt::KeyboardModifiers state);
    void DeleteSelection(Qt::KeyboardModifiers state);
    static bool IsMoveTool(int32_t tool);

    CMetaSpritePage* m_page;
    CAnimationPlayBar* m_playBar = nullptr;
    CAnimationToolPanel* m_toolPanel = nullptr;
    int32_t m_currentEntry = 0;
    int32_t m_nextEntry = 0;
    QPoint m_panStart;
    int32_t m_zoom = 1;
    bool m_gridOn = false;
    bool m_anchorMode = false;
    bool m_checkerboardOn = false;
    CGridPainter m_grid;
    CCheckerPainter m_checker;
    QRect m_drawingArea;
    QPoint m_offset{0, 0};
    bool m_moving = false;
    QPoint m_dragStart;
    QPoint m_cursor;
    bool m_banding = false;
    QRect m_band;
    QPoint m_bandAnchor;
    std::vector<int32_t> m_selection;
    bool m_playing = false;
    uint16_t m_playSpeed = 0;

    std::unique_ptr<CQtWindowTimers> m_ownTimers;
    CWindowTimers* m_timers;
    std::unique_ptr<CQtFramesSelectionService> m_ownFramesSelection;
    CFramesSelectionService* m_framesSelection;
};
