#pragma once
#include "display/pixels_dx.h"
#include "mapeditor/map_renderer.h"

#include <QImage>
#include <QString>
#include <QWidget>

// The map view pane ("LayersView") until the painting canvas arrives: it shows what the user
// selected last, the current map (g_currentMap) after a map or the active layer alone after a
// layer, at zoom 1 from its top-left corner onto black, with a caption line naming what is shown.
// The picture is drawn by CMapRenderer into a 32-bit display buffer, as qmtool render draws it.
// What is shown is read from the selection at every paint; every notice of the page repaints.
// No zoom, scrolling, grid or painting with the mouse here.
class CLayersViewPlaceholder : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char* kNothingCaption = "Map and Layers view";

    explicit CLayersViewPlaceholder(QWidget* parent = nullptr);

    // The caption for the current selection: "Map : name", "Layer : name" or kNothingCaption.
    QString Caption() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What the selection says to show, set into the renderer.
    void ChooseContent();
    // The content as it is drawn now, at most width x height pixels from its top-left corner; a
    // null image when nothing is shown or no buffer can be made (no display).
    QImage RenderContent(int width, int height);

    CMapRenderer m_renderer;
    sdm_cPixelsDx m_buffer{false, nullptr, true};
};
