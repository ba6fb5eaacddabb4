#pragma once
#include <QFrame>

#include <cstdint>

// One of the two bars ("HMapSplitterView") between the Maps page's columns: a solid bar that the
// user drags sideways. A left press on it starts the page's drag of splitter 0 (left) or 1 (right);
// the page then follows the mouse until the button is let go.
class CMapSplitterView : public QFrame
{
    Q_OBJECT

public:
    // The bar's colour, the Windows colour value 0x800040: red 64, green 0, blue 128.
    static const QColor kColour;

    CMapSplitterView(int32_t number, QWidget* parent = nullptr);

    int32_t GetNumber() const { return m_number; }

signals:
    // The left button went down on the bar: the page starts dragging splitter number.
    void dragStarted(int32_t number);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int32_t m_number;
};
