#pragma once
#include "app/maps/tile_canvas_view.h"

class CMapPageLogic;

// The middle pane of the Maps page ("CurrentTilesView"): the current tile set's picture at the
// canvas's zoom. A rectangle dragged over it makes the current brush out of the blocks it covers
// (a left press always starts a rectangle here, brush or not).
class CCurrentTilesView : public CTileCanvasView
{
    Q_OBJECT

public:
    static constexpr const char* kNothingTitle = "Current Tiles";

    explicit CCurrentTilesView(CMapPageLogic& page, QWidget* parent = nullptr);

    // "Display Grid" and "Import new tiles...", which the page carries out.
    void HandleCommand(int32_t commandId) override;

protected:
    void DrawContent(sdm_cPixels& buffer) override;
    void OnSelection(int x1, int y1, int x2, int y2) override;
    void OnBrushAt(CMapBrush& brush, int x, int y) override;
    QString Title() override;
    void OnNotice(const CMapNoticeEvent& notice) override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    CMapPageLogic& m_page;
};
