#pragma once
#include <QFont>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>

class QPainter;

// A short text drawn word-wrapped inside a rectangle, each line aligned left, centred or right,
// ended with "..." when it does not fit. Usually made on the stack for one drawing.
class CParagraph
{
public:
    static constexpr const char* kClassName = "CParagraph"; // creatable by name, schema 0
    static constexpr int kSchema = 0;
    static CParagraph* CreateObject() { return new CParagraph; }

    enum Alignment : int32_t { kLeft = 0, kCentre = 1, kRight = 2 };

    // What Draw needs of a drawing context: text extents and text output in the context's own
    // font, colours and background mode. (x, y) is the top-left corner of the text.
    class IDrawContext
    {
    public:
        virtual ~IDrawContext() = default;
        virtual QSize textExtent(const QString& text) = 0;
        virtual void textOut(int x, int y, const QString& text) = 0;
    };

    CParagraph() = default;

    void SetAlignment(int32_t alignment) { m_alignment = alignment; }
    // Stores the text and splits it into words (see Words()).
    void SetText(const QString& text);
    void SetPosition(int32_t left, int32_t top)
    {
        m_left = left;
        m_top = top;
    }
    void SetWidth(uint16_t width) { m_width = width; }
    void SetHeight(uint16_t height) { m_height = height; }
    // Stores face and height and makes the font: weight 700 when bold is 1, else 400. Draw does
    // not use it; callers select it into their context if they want it.
    void SetFont(const QString& face, int32_t height, int32_t bold);

    // Draws the words with the context's current font and colours.
    void Draw(IDrawContext& dc) const;
    // The same on a painter, with its font, pen and background mode.
    void Draw(QPainter& painter) const;

    // Carriage returns dropped, line feeds and runs of spaces made one space, then split after
    // every space: each word keeps its trailing space; the last is empty when the text ends with one.
    const QStringList& Words() const { return m_words; }
    const QString& Text() const { return m_text; }
    const QFont& Font() const { return m_font; }
    int32_t FontCreated() const { return m_fontCreated; }
    const QString& FontFace() const { return m_fontFace; }
    int32_t FontHeight() const { return m_fontHeight; }
    int32_t FontWeight() const { return m_fontWeight; }

private:
    int32_t m_alignment = 0;
    QStringList m_words;
    QString m_text;
    QFont m_font;
    int32_t m_fontCreated = 0;
    QString m_fontFace;
    int32_t m_fontHeight = 0;
    int32_t m_fontWeight = 0;
    int32_t m_left = 0;
    int32_t m_top = 0;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
};
