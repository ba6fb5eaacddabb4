#pragma once
#include <QFrame>

// "VSplitterView", the bar between the upper and lower panes of the MetaSprites page: a solid bar
// the user drags up and down. A left press on it starts the page's drag; the page then follows the
// mouse until the button is let go.
class CMetaSpriteVSplitterView : public QFrame
{
    Q_OBJECT

public:
    // Red 64, green 0, blue 128.
    static const QColor kColour;

    explicit CMetaSpriteVSplitterView(QWidget* parent = nullptr);

signals:
    void dragStarted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
