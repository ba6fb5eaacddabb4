/*
 * Checks how a paragraph cuts its text into words and places them as lines in a box, and how it
 * stores font settings. Drawing asks a context for text extents and then sends it finished lines.
 * The fake context answers with fixed widths and records the calls, so positions can be worked out
 * by hand and do not depend on installed fonts.
 */
#include "foundation/paragraph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A context whose extents are known: every character 10 wide except '.', 3 wide; lines 12 high.
class CFakeContext : public CParagraph::IDrawContext
{
public:
    struct Call
    {
        int x, y;
        std::string text;
        bool operator==(const Call& o) const { return x == o.x && y == o.y && text == o.text; }
    };

    QSize textExtent(const QString& text) override
    {
        int width = 0;
        // "Speed" is 50 wide and "..." is 9.
        for (QChar c : text) width += c == u'.' ? 3 : 10;
        // The height sets the line step: the first line is drawn at y 2 and the second at 2 + 12 =
        // 14.
        return QSize(width, 12);
    }
    void textOut(int x, int y, const QString& text) override { calls.push_back({x, y, text.toStdString()}); }

    std::vector<Call> calls;
};

// Lets the test framework print calls readably when a comparison fails. It has to be in the
// namespace of CFakeContext to be found by argument lookup.
std::ostream& operator<<(std::ostream& os, const CFakeContext::Call& c) { return os << "(" << c.x << "," << c.y << " \"" << c.text << "\")"; }

struct DrawCase
{
    const char* what;
    QString text;
    int alignment, left, top, width, height;
    std::vector<CFakeContext::Call> expected;
};

TEST(Paragraph, DrawWrapsAlignsAndEndsWithEllipsis)
{
    // The starting offset 2 counts towards the width. "aa bb " takes 2 + 60 = 62 and fits in 70,
    // but with "cc" it would take 82, so "cc" wraps. At height 20 there is no room for a second
    // line, and "..." is tried instead: 62 + 9 = 71 fits in 75 but not in 70. A box 10 wide cannot
    // even hold 2 + 9 = 11.
    const std::vector<DrawCase> cases = {
        // One word: the line's extent counts the starting offset 2, so centred is left + 2 + (60 - 52) / 2.
        {"centred word", "Speed", 1, 5, 7, 60, 30, {{11, 9, "Speed"}}},
        {"left word", "Speed", 0, 5, 7, 80, 30, {{7, 9, "Speed"}}},
        {"centred in a wider box", "Speed", 1, 5, 7, 80, 30, {{21, 9, "Speed"}}},
        {"right word", "Speed", 2, 5, 7, 80, 30, {{31, 9, "Speed"}}},
        {"other alignments are left", "Speed", 7, 5, 7, 80, 30, {{7, 9, "Speed"}}},
        {"wraps onto a second line", "aa bb cc", 0, 0, 0, 70, 50, {{2, 2, "aa bb "}, {2, 14, "cc"}}},
        {"right-aligned lines", "aa bb cc", 2, 0, 0, 70, 50, {{70 - 62 - 2, 2, "aa bb "}, {70 - 22 - 2, 14, "cc"}}},
        {"the word and ... when the next does not fit", "aa bb cc", 0, 0, 0, 75, 20, {{2, 2, "aa bb ..."}}},
        {"... alone when not even that fits", "aa bb cc", 2, 0, 0, 70, 20, {{70 - 41 - 2, 2, "..."}}},
        {"a word wider than the box: ... only", "abcdefghij", 0, 0, 0, 50, 20, {{2, 2, "..."}}},
        {"nothing when ... does not fit either", "abcdefghij", 0, 0, 0, 10, 20, {}},
        {"a trailing space's empty word draws nothing", "ab ", 0, 0, 0, 80, 30, {{2, 2, "ab "}}},
    };
    for (const DrawCase& c : cases) {
        CParagraph p;
        p.SetText(c.text);
        p.SetAlignment(c.alignment);
        p.SetPosition(c.left, c.top);
        p.SetWidth(uint16_t(c.width));
        p.SetHeight(uint16_t(c.height));
        CFakeContext dc;
        p.Draw(dc);
        EXPECT_EQ(dc.calls, c.expected) << c.what;
    }
}

TEST(Paragraph, SetTextNormalisesSpacesAndSplitsAfterEach)
{
    // A run of spaces, carriage returns and line feeds becomes one space, which stays at the end
    // of the word before it. Text ending in a space therefore has an empty last word, and empty
    // text has one empty word.
    struct Case { QString text; QStringList words; };
    const Case cases[] = {
        {"a  b\r\nc", {"a ", "b ", "c"}},
        {"x\n   y", {"x ", "y"}},
        {"ab ", {"ab ", ""}},
        {"one", {"one"}},
        {"", {""}},
        {"a\r\r\n\nb", {"a ", "b"}},
    };
    for (const Case& c : cases) {
        CParagraph p;
        p.SetText(c.text);
        EXPECT_EQ(p.Words(), c.words) << c.text.toStdString();
        // Normalising affects only the words; Text gives back what was set, line breaks included.
        EXPECT_EQ(p.Text(), c.text);
    }
}

TEST(Paragraph, SetFontStoresFaceHeightAndWeight)
{
    CParagraph fresh;
    EXPECT_EQ(fresh.FontCreated(), 0);
    // Zero marks a font that was never set, since SetFont stores 400 or 700.
    EXPECT_EQ(fresh.FontWeight(), 0);
    EXPECT_TRUE(fresh.FontFace().isEmpty());

    struct Case { int bold, weight; };
    // Only the value 1 means bold; 2 falls back to the normal weight.
    for (const Case& c : {Case{1, 700}, Case{0, 400}, Case{2, 400}}) {
        CParagraph p;
        p.SetFont("DejaVu Sans", -13, c.bold);
        EXPECT_EQ(p.FontFace(), "DejaVu Sans");
        EXPECT_EQ(p.FontHeight(), -13);
        EXPECT_EQ(p.FontWeight(), c.weight);
        EXPECT_EQ(p.FontCreated(), 1);
        // The stored height keeps its sign, while the QFont gets the absolute value in pixels.
        EXPECT_EQ(p.Font().pixelSize(), 13);
        EXPECT_EQ(p.Font().bold(), c.weight == 700);
        EXPECT_FALSE(p.Font().italic());
    }
}

} // namespace
