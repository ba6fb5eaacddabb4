#pragma once
#include "display/host_window.h"

#include <vector>

// A host window without a screen: a client rectangle that can be moved by hand, and a copy of the
// last front image painted. qmtool draws through it, and tests watch what the display shows.
class sdm_cOffscreenHostWindow : public sdm_cHostWindow
{
public:
    explicit sdm_cOffscreenHostWindow(sdm_sRect client = sdm_sRect{0, 0, 1, 1}) : m_client(client) {}

    sdm_sRect ClientRectOnScreen() const override { return m_client; }
    void ShowMinimizedNoActivate() override { ++m_minimized; }
    bool Move(int x, int y, int width, int height, bool) override;
    void PaintFront(const QImage& front) override
    {
        m_front = front.copy();
        ++m_paints;
    }
    void PaintFrontPart(const QImage& front, const sdm_sRect& part) override
    {
        m_parts.push_back(part);
        PaintFront(front);
    }

    void SetClientRect(const sdm_sRect& client) { m_client = client; }
    // Move() fails while this is set, as a window that cannot take that size.
    void RefuseMoves(bool refuse) { m_refuseMoves = refuse; }
    const QImage& LastFront() const { return m_front; }
    int Paints() const { return m_paints; }
    // The parts of the front said to have changed, in the order they were painted (a whole paint
    // adds none).
    const std::vector<sdm_sRect>& PaintedParts() const { return m_parts; }
    void ForgetPaintedParts() { m_parts.clear(); }
    int Minimized() const { return m_minimized; }

private:
    sdm_sRect m_client;
    QImage m_front;
    int m_paints = 0;
    std::vector<sdm_sRect> m_parts;
    int m_minimized = 0;
    bool m_refuseMoves = false;
};
