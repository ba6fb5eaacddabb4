// app/maps: the Maps page, where tile pictures are imported and layers painted into maps.
//   - the page (this file), its splitters and its notices to the panes;
//   - the four trees on the left: tiles, layers, maps and the current map;
//   - the two canvases: the current tiles view and the layers view where the user paints, on
//     their shared tile canvas;
//   - the page's dialogs: new layer, new map, layer or map, layer size, canvas size.
// What the page does lives in mapeditor/ (CMapPageLogic), which needs no widgets.
#pragma once
#include "mapeditor/map_page_logic.h"

#include <QWidget>

#include <array>
#include <cstdint>

class CAvailableLayersView;
class CAvailableMapsView;
class CAvailableTilesTreeView;
class CCurrentMapTreeView;
class CLayersView;
class QDialog;

// The "Maps" page of the tabbed view (window name "MapsMainView"). It owns the eight panes, lays
// them out in percent of its client area between two draggable splitters, routes the mouse wheel
// to the two canvases, delivers the page's notices to every window below it and shows the map
// editor's dialogs. The page's behaviour itself is CMapPageLogic's.
//
// The left column holds the four trees, the middle the current tiles view, the right the map view
// where the user paints; the two bars between the columns are the splitters.
class CMainViewMap : public QWidget, public CMapPageLogic
{
    Q_OBJECT

public:
    // The panes, in creation order (which is also the order notices reach them).
    enum Pane : int32_t {
        kLeftSplitter = 0,
        kRightSplitter,
        kCurrentTilesView,
        kLayersView,
        kCurrentMapTreeView,
        kAvailableMapsView,
        kAvailableLayersView,
        kAvailableTilesTreeView,
        kPaneCount,
    };

    struct PaneInfo
    {
        const char* windowName;
        int32_t childId;
        bool border;
    };
    static const std::array<PaneInfo, kPaneCount> kPanes;

    // Window ids are kept in this property, as on the tabs and dialog controls.
    static constexpr const char* kIdProperty = "controlId";

    explicit CMainViewMap(QWidget* parent = nullptr);
    ~CMainViewMap() override;

    QWidget* GetPane(Pane pane) const { return m_panes[size_t(pane)]; }
    // The four trees.
    CCurrentMapTreeView* CurrentMapTree() const;
    CAvailableMapsView* MapsTree() const;
    CAvailableLayersView* LayersTree() const;
    CAvailableTilesTreeView* TilesTree() const;
    // The map view ("LayersView"), whose mode is the page's map view mode.
    CLayersView* MapView() const;
    int32_t GetMapViewMode() const override;

    // Splitter positions and widths in percent of the client width.
    float GetSplitterPosition(int32_t splitter) const { return m_splitters[size_t(splitter & 1)].position; }
    float GetSplitterWidth(int32_t splitter) const { return m_splitters[size_t(splitter & 1)].width; }
    bool IsDraggingSplitter(int32_t splitter) const { return m_splitters[size_t(splitter & 1)].dragging; }

    // Rectangle of a child placed at (x, y, w, h) percent of a client area.
    static QRect PercentRect(QSize client, float x, float y, float w, float h);

    // Places every pane after a size change or a splitter move.
    void Relayout();

    // Splitter drag: a left press on splitter 0 or 1 starts it; moves with the left button down
    // follow the pointer's x in page coordinates; the release ends it.
    void BeginSplitterDrag(int32_t splitter);
    void DragSplittersTo(int x);
    void EndSplitterDrag();

    // Mouse wheel at a point of the page: over one of the two canvases a positive step zooms in
    // and a negative one out (true: handled); elsewhere false (the default handling applies).
    bool RouteWheel(QPoint pagePosition, int delta);

protected:
    // The modal loop of every dialog the page shows: true when the user confirmed. Tests answer
    // the dialogs here instead of running a modal loop.
    virtual bool RunDialog(QDialog& dialog);
    // Zooms the map view or the current tiles view one step.
    virtual void ZoomCanvas(Pane canvas, bool zoomIn);
    // The map view's commands (modes, "Change layer size...") are the map view's own.
    void MapViewCommand(int32_t commandId) override;

    // CMapPageLogic hooks
    bool AskLayerOrMap(int32_t* choice) override;
    bool AskNewLayerName(std::string* name) override;
    bool AskNewMapName(std::string* name) override;
    bool AskLayerSize(LayerSize* size) override;
    bool AskCanvasSize(LayerSize* size, int32_t* anchor) override;
    void PostNotice(int32_t message, int32_t wParam, int32_t lParam) override;
    void SendNotice(int32_t message, int32_t wParam, const CStringBuf names[2]) override;

    // The trees' items live in the tree widgets (the headless lists of CMapPageLogic stay empty).
    bool AddTreeItem(MapTree tree, const char* text) override;
    bool RemoveTreeItem(MapTree tree, const char* text) override;
    bool RenameTreeItem(MapTree tree, const char* oldText, const char* newText) override;
    void ResetTrees() override;
    void CurrentMapTreeCommand(int32_t commandId) override;

public:
    void Invalidate(bool erase) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Splitter
    {
        float position;
        float width;
        bool dragging = false;
    };

    // The pane's window, a child of the page.
    QWidget* MakePane(Pane pane);
    void CreatePanes();
    void Place(Pane pane, float x, float y, float w, float h);
    int32_t SplitterOf(QObject* object) const;

    std::array<QWidget*, kPaneCount> m_panes{};
    std::array<Splitter, 2> m_splitters{{{17.5f, 1.0f}, {55.0f, 1.0f}}};
};
