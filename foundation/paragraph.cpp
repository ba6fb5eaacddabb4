/*
 * Splits a text into words once, then lays them out line by line until the rectangle is full.
 * SetText has to come before Draw, which walks only the prepared word list. The painter overload
 * wraps its painter in a context and hands over to the other Draw, so measuring and output use the
 * same font.
 */
#include "foundation/paragraph.h"

#include <QFontMetrics>
#include <QPainter>

#include <cstdlib>

namespace {

// A painter as a drawing context: GDI places text by the top of its cell, Qt by the baseline.
class CPainterContext : public CParagraph::IDrawContext
{
public:
    // The metrics are taken once, so a font set on the painter later would be drawn but not
    // measured.
    explicit CPainterContext(QPainter& painter) : m_painter(painter), m_metrics(painter.font()) {}
    QSize textExtent(const QString& text) override { return QSize(m_metrics.horizontalAdvance(text), m_metrics.height()); }
    // With y 10 and an ascent of 12 the baseline lies at 22.
    void textOut(int x, int y, const QString& text) override { m_painter.drawText(x, y + m_metrics.ascent(), text); }

private:
    QPainter& m_painter;
    QFontMetrics m_metrics;
};

} // namespace

void CParagraph::SetText(const QString& text)
{
    m_text = text;
    QString normal;
    normal.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\r') continue;
        if (c == u'\n') c = u' ';
        // Looks at the output so far, so "a \r\n b" becomes "a b".
        if (c == u' ' && normal.endsWith(u' ')) continue;
        normal.append(c);
    }
    m_words.clear();
    qsizetype start = 0;
    for (qsizetype i = 0; i < normal.size(); ++i)
        if (normal[i] == u' ') {
            m_words.append(normal.mid(start, i + 1 - start));
            start = i + 1;
        }
    // The last word has no space behind it and would be lost without this; an empty text gives one
    // empty word.
    m_words.append(normal.mid(start));
}

void CParagraph::SetFont(const QString& face, int32_t height, int32_t bold)
{
    m_fontFace = face;
    m_fontHeight = height;
    m_fontWeight = bold == 1 ? 700 : 400;
    QFont font(face);
    if (height != 0) font.setPixelSize(std::abs(height)); // 0: the default size
    font.setWeight(m_fontWeight == 700 ? QFont::Bold : QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    m_font = font;
    m_fontCreated = 1;
}

void CParagraph::Draw(QPainter& painter) const
{
    CPainterContext context(painter);
    Draw(context);
}

void CParagraph::Draw(IDrawContext& dc) const
{
    static const QString kEllipsis = QStringLiteral("...");
    const int width = m_width, height = m_height;
    const QSize e = dc.textExtent(kEllipsis);
    int x = 2, y = 2;
    QString line;
    // A size fits when it ends before the right edge, or else when another line fits below.
    auto fits = [&](int w, int h) { return x + w < width || y + 2 * h < height; };
    // For width 100 and w 40, centred text starts at m_left + 32 and right-aligned text at m_left
    // + 58.
    auto align = [&](int w) {
        if (m_alignment == kCentre) return m_left + 2 + (width - w) / 2;
        if (m_alignment == kRight) return m_left + width - w - 2;
        return m_left + 2;
    };
    auto draw = [&](int w, const QString& text) {
        if (!text.isEmpty()) dc.textOut(align(w), m_top + y, text);
    };

    for (qsizetype i = 0; i < m_words.size(); ++i) {
        const QString& word = m_words[i];
        const QSize w = dc.textExtent(word);
        // Looks one word ahead, because on the last line the ellipsis must be placed while there
        // is still room. With width 100, height 30, line height 16 and x 2, words of 40 and 70
        // give 112 and 34, so neither test passes.
        if (i + 1 < m_words.size() && !fits(w.width() + dc.textExtent(m_words[i + 1]).width(), w.height())) {
            if (fits(w.width() + e.width(), w.height()))
                draw(w.width() + e.width() + x, line + word + kEllipsis);
            else
                draw(e.width() + x, kEllipsis);
            return;
        }
        if (!fits(w.width(), w.height())) {
            if (fits(e.width(), e.height())) draw(e.width() + x, kEllipsis);
            return;
        }
        if (w.width() + x > width) {
            // The line is drawn before y moves, since draw reads the current y.
            draw(x, line);
            y += w.height();
            x = 2;
            line.clear();
        }
        line += word;
        x += w.width();
    }
    draw(x, line);
}
