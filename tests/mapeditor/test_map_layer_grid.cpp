/*
 * Checks how a map layer's grid of cells is built, resized, edited, pasted and mirrored. The tests
 * follow one pattern: FillLayer writes rows of letters into a layer, an operation runs, and Labels
 * turns the result back into one string to compare. In those strings a letter is a block cell, a
 * dot an empty cell and a slash the break between two lines. Refused operations are held to a
 * stricter rule: they return false and leave the cells as they were.
 */
#include "foundation/heap.h"
#include "foundation/string_table.h"
#include "mapeditor/map_brush.h"
#include "mapeditor/map_layer.h"
#include "tests/mapeditor/map_test_support.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Four columns by three lines with a different letter in each cell, so a cell that moves to the
// wrong place shows up in the string.
const std::vector<std::string> k4x3 = {"ABCD", "EFGH", "IJKL"};

using LayerGridTest = MapModelTest;

TEST_F(LayerGridTest, ANewLayerIsEmptyAndClearForgetsEverything)
{
    CMapLayer layer;
    EXPECT_STREQ("EmptyLayer", layer.GetName());
    EXPECT_EQ(0, layer.GetWidth());
    EXPECT_EQ(0, layer.GetHeight());
    EXPECT_EQ(nullptr, layer.GetLines());
    EXPECT_FALSE(layer.IsCacheValid());
    EXPECT_TRUE(layer.GetDirtyRect().IsEmpty());

    FillLayer(layer, k4x3);
    // A name other than the default is needed here, or the check after Clear could not tell
    // whether the name was reset.
    ASSERT_TRUE(layer.SetName("Ground"));
    layer.Clear();
    EXPECT_STREQ("EmptyLayer", layer.GetName());
    EXPECT_EQ("", Labels(layer));
    EXPECT_EQ(nullptr, layer.GetLine(0));
    EXPECT_TRUE(layer.GetDirtyRect().IsEmpty());

    // The brush starts with a default name of its own, not the layer's "EmptyLayer".
    CMapBrush brush;
    EXPECT_STREQ("Brush", brush.GetName());
}

TEST_F(LayerGridTest, ResizeKeepsTheAnchorsPointInPlace)
{
    struct Case
    {
        // The anchor numbers a 3x3 grid line by line: 0 is the top left, 4 the centre, 8 the
        // bottom right. It names the part of the old content that stays put, so cells are added or
        // cut on the opposite sides. With a centred anchor the left or top gets half the
        // difference, rounded toward zero: 4 to 7 columns adds one at the left and two at the
        // right, and 3 to 6 lines adds one above and two below.
        int32_t anchor, width, height;
        std::vector<std::string> before;
        std::string after;
    } cases[] = {
        {0, 6, 4, k4x3, "ABCD../EFGH../IJKL../......"},
        {0, 2, 2, k4x3, "AB/EF"},
        {1, 6, 2, k4x3, ".ABCD./.EFGH."},
        {2, 5, 3, k4x3, ".ABCD/.EFGH/.IJKL"},
        {2, 2, 3, k4x3, "CD/GH/KL"},
        {3, 3, 2, k4x3, "ABC/EFG"},
        {4, 7, 3, k4x3, ".ABCD../.EFGH../.IJKL.."}, // one column at the left, two at the right
        {4, 1, 3, k4x3, "B/F/J"},                   // one removed at the left, two at the right
        {4, 4, 6, k4x3, "..../ABCD/EFGH/IJKL/..../...."},
        {4, 4, 1, k4x3, "EFGH"},
        {5, 6, 5, k4x3, "....../..ABCD/..EFGH/..IJKL/......"},
        {6, 5, 4, k4x3, "...../ABCD./EFGH./IJKL."},
        {7, 3, 2, k4x3, "EFG/IJK"},
        {8, 3, 4, {"AB", "CD"}, ".../.../.AB/.CD"}, // the old cells end in the bottom-right corner
        {8, 4, 3, k4x3, "ABCD/EFGH/IJKL"},
    };
    for (const Case& c : cases) {
        CMapLayer layer;
        FillLayer(layer, c.before);
        EXPECT_TRUE(layer.Resize(c.width, c.height, c.anchor)) << c.anchor;
        EXPECT_EQ(c.width, layer.GetWidth());
        EXPECT_EQ(c.height, layer.GetHeight());
        EXPECT_EQ(c.after, Labels(layer)) << "anchor " << c.anchor << " to " << c.width << "x" << c.height;
    }
}

TEST_F(LayerGridTest, ResizeOfAnEmptyLayerGivesEmptyCells)
{
    CMapLayer layer;
    ASSERT_TRUE(layer.Resize(3, 2, 4));
    EXPECT_EQ(".../...", Labels(layer));
    for (int32_t l = 0; l < 2; ++l)
        for (int32_t c = 0; c < 3; ++c) {
            // An empty cell is not all zero bits: word0 is 0x0003FFFC. Memory that is merely
            // zeroed would therefore fail here, even if the layer had the right size.
            EXPECT_EQ(0x0003FFFCu, layer.GetCell(c, l).word0);
            EXPECT_EQ(0u, layer.GetCell(c, l).word1);
        }
}

TEST_F(LayerGridTest, RefusedResizesChangeNothing)
{
    struct Case
    {
        // Sizes below 1 or above 8192 are refused in either direction, and so are anchors outside
        // 0 to 8. The {4, 3, 9} case keeps the present size, which shows that a bad anchor is
        // refused even when nothing would change.
        int32_t width, height, anchor;
    } cases[] = {{0, 5, 0}, {5, 0, 0}, {-1, 3, 0}, {4, -2, 4}, {8193, 1, 0}, {1, 8193, 0}, {4, 3, 9}, {6, 6, -1}};
    for (const Case& c : cases) {
        CMapLayer layer;
        FillLayer(layer, k4x3);
        // Read after filling, because the comparison must be with the state just before the
        // refused call and not with a new layer's empty rectangle.
        const CCellRect dirty = layer.GetDirtyRect();
        EXPECT_FALSE(layer.Resize(c.width, c.height, c.anchor)) << c.width << "x" << c.height << " anchor " << c.anchor;
        EXPECT_EQ("ABCD/EFGH/IJKL", Labels(layer));
        EXPECT_EQ(dirty, layer.GetDirtyRect());
    }
    // Bad arguments are reported through the return value alone; running out of memory, in the
    // next test, does show a message.
    EXPECT_EQ(0u, messages.Count());
}

TEST_F(LayerGridTest, AResizeThatRunsOutOfMemoryLeavesTheLayerAsItWas)
{
    // Growing 4x3 to 6x5 around the centre takes several allocations; any of them may fail.
    for (long successes = 0; successes < 6; ++successes) {
        CMapLayer layer;
        FillLayer(layer, k4x3);
        messages.Clear();
        // Each round lets one more allocation succeed, which moves the failure one step further
        // into the resize.
        QmHeapFailAfter(successes);
        const bool ok = layer.Resize(6, 5, 4);
        // Failure is switched off before the checks, since building strings and reading messages
        // must not run into it.
        QmHeapFailAfter(-1);
        // Once enough allocations are allowed the resize completes, and then the full result is
        // checked. There is no halfway state: either the new grid or the old one with exactly one
        // message.
        if (ok) {
            EXPECT_EQ("....../.ABCD./.EFGH./.IJKL./......", Labels(layer));
            continue;
        }
        EXPECT_EQ("ABCD/EFGH/IJKL", Labels(layer)) << "failing after " << successes;
        ASSERT_EQ(1u, messages.Count());
        EXPECT_EQ("ERROR : Not enough memory", messages.Last().text);
    }
}

TEST_F(LayerGridTest, LinesAndColumnsAreInsertedAndDeleted)
{
    struct Case
    {
        // An insert puts the new line or column before the given index. An index equal to the
        // size, beyond it or negative appends instead. A delete is strict: an index outside the
        // layer is refused, and so is removing the last remaining line or column.
        const char* name;
        std::vector<std::string> before;
        // Each row carries its call as a function, so lines and columns, inserting and deleting,
        // share one loop.
        std::function<bool(CMapLayer&)> operation;
        bool result;
        std::string after;
    } cases[] = {
        {"insert column 0", k4x3, [](CMapLayer& l) { return l.InsertColumn(0); }, true, ".ABCD/.EFGH/.IJKL"},
        {"insert column 2", k4x3, [](CMapLayer& l) { return l.InsertColumn(2); }, true, "AB.CD/EF.GH/IJ.KL"},
        {"insert column 3", k4x3, [](CMapLayer& l) { return l.InsertColumn(3); }, true, "ABC.D/EFG.H/IJK.L"},
        {"insert column 4", k4x3, [](CMapLayer& l) { return l.InsertColumn(4); }, true, "ABCD./EFGH./IJKL."},
        {"insert column 99", {"ABCDE"}, [](CMapLayer& l) { return l.InsertColumn(99); }, true, "ABCDE."},
        {"insert column -1", k4x3, [](CMapLayer& l) { return l.InsertColumn(-1); }, true, "ABCD./EFGH./IJKL."},
        {"delete column 0", k4x3, [](CMapLayer& l) { return l.DeleteColumn(0); }, true, "BCD/FGH/JKL"},
        {"delete column 3", k4x3, [](CMapLayer& l) { return l.DeleteColumn(3); }, true, "ABC/EFG/IJK"},
        {"delete column 4", k4x3, [](CMapLayer& l) { return l.DeleteColumn(4); }, false, "ABCD/EFGH/IJKL"},
        {"delete column -1", k4x3, [](CMapLayer& l) { return l.DeleteColumn(-1); }, false, "ABCD/EFGH/IJKL"},
        {"delete the only column", {"A", "B"}, [](CMapLayer& l) { return l.DeleteColumn(0); }, false, "A/B"},
        {"insert line 0", k4x3, [](CMapLayer& l) { return l.InsertLine(0); }, true, "..../ABCD/EFGH/IJKL"},
        {"insert line 2", k4x3, [](CMapLayer& l) { return l.InsertLine(2); }, true, "ABCD/EFGH/..../IJKL"},
        {"insert line 3", k4x3, [](CMapLayer& l) { return l.InsertLine(3); }, true, "ABCD/EFGH/IJKL/...."},
        {"insert line -1", k4x3, [](CMapLayer& l) { return l.InsertLine(-1); }, true, "ABCD/EFGH/IJKL/...."},
        {"delete line 1", k4x3, [](CMapLayer& l) { return l.DeleteLine(1); }, true, "ABCD/IJKL"},
        {"delete line 2", k4x3, [](CMapLayer& l) { return l.DeleteLine(2); }, true, "ABCD/EFGH"},
        {"delete line 3", k4x3, [](CMapLayer& l) { return l.DeleteLine(3); }, false, "ABCD/EFGH/IJKL"},
        {"delete the only line", {"ABC"}, [](CMapLayer& l) { return l.DeleteLine(0); }, false, "ABC"},
    };
    for (const Case& c : cases) {
        CMapLayer layer;
        FillLayer(layer, c.before);
        EXPECT_EQ(c.result, c.operation(layer)) << c.name;
        EXPECT_EQ(c.after, Labels(layer)) << c.name;
    }
    CMapLayer empty;
    // InsertColumn cannot add a first column to an empty layer, and InsertLine likewise has no
    // width to give a line; Resize is what gives such a layer its first cells.
    EXPECT_FALSE(empty.InsertColumn(0)); // a layer without lines has nowhere to put a column
    EXPECT_FALSE(empty.InsertLine(0));
    EXPECT_EQ(0u, messages.Count());
}

TEST_F(LayerGridTest, PasteClipsToTheLayerAndCanSkipEmptyCells)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> source;
        // A width and height of -1 take the whole source. Clipping moves source and target
        // together: pasting 123/456/789 at (-1, -1) loses its first line and column, so 5 lands in
        // the top left cell. Likewise a source rectangle starting at column -1 leaves target
        // column 0 alone, and 1 lands in column 1, giving "A1CD".
        int32_t column, line, sourceColumn, sourceLine, width, height;
        bool skipEmpty;
        std::string after;
    } cases[] = {
        {"whole brush at the corner", {"123", "456", "789"}, 0, 0, 0, 0, -1, -1, false, "123D/456H/789L"},
        {"hanging over the top left", {"123", "456", "789"}, -1, -1, 0, 0, -1, -1, false, "56CD/89GH/IJKL"},
        {"hanging over the bottom right", {"123", "456", "789"}, 3, 2, 0, 0, -1, -1, false, "ABCD/EFGH/IJK1"},
        {"at the right edge", {"12"}, 4, 0, 0, 0, -1, -1, false, "ABCD/EFGH/IJKL"},
        {"past the right edge", {"12"}, 5, 0, 0, 0, -1, -1, false, "ABCD/EFGH/IJKL"},
        {"just left of the layer", {"12"}, -2, 0, 0, 0, -1, -1, false, "ABCD/EFGH/IJKL"},
        {"just above the layer", {"1", "2"}, 0, -2, 0, 0, -1, -1, false, "ABCD/EFGH/IJKL"},
        {"part of the source", {"123", "456", "789"}, 1, 0, 1, 1, 2, 2, false, "A56D/E89H/IJKL"},
        {"empty cells copied", {"123", "4.6", "789"}, 0, 0, 0, 0, -1, -1, false, "123D/4.6H/789L"},
        {"empty cells skipped", {"123", "4.6", "789"}, 0, 0, 0, 0, -1, -1, true, "123D/4F6H/789L"},
        {"source rectangle past the source", {"12"}, 0, 0, 1, 0, 3, 5, false, "2BCD/EFGH/IJKL"},
        {"source rectangle before the source", {"12"}, 0, 0, -1, 0, 2, 1, false, "A1CD/EFGH/IJKL"},
    };
    for (const Case& c : cases) {
        CMapLayer layer, source;
        FillLayer(layer, k4x3);
        FillLayer(source, c.source);
        // The result is true even when no cell falls inside the layer; having nothing to copy is
        // not an error, but a null source is.
        EXPECT_TRUE(layer.Paste(&source, c.column, c.line, c.sourceColumn, c.sourceLine, c.width, c.height, c.skipEmpty))
            << c.name;
        EXPECT_EQ(c.after, Labels(layer)) << c.name;
    }
    CMapLayer layer;
    FillLayer(layer, k4x3);
    EXPECT_FALSE(layer.Paste(nullptr, 0, 0, 0, 0, -1, -1, false));
}

TEST_F(LayerGridTest, ALayerPastedIntoItselfReadsItsCellsBeforeChangingThem)
{
    CMapLayer layer;
    FillLayer(layer, k4x3);
    ASSERT_TRUE(layer.Paste(&layer, 1, 1, 0, 0, 3, 2, false));
    EXPECT_EQ("ABCD/EABC/IEFG", Labels(layer));
}

TEST_F(LayerGridTest, MirroringTogglesTheMirrorBitsOfEveryCellAndReversesTheCells)
{
    CMapLayer brush;
    FillLayer(brush, {"AB."});
    brush.MirrorHorizontally();
    EXPECT_EQ(".BA", Labels(brush));
    for (int32_t c = 0; c < 3; ++c) {
        EXPECT_TRUE(brush.GetCell(c, 0).MirrorX()) << c; // the empty cell too
        EXPECT_FALSE(brush.GetCell(c, 0).MirrorY()) << c;
    }
    // The empty value 0x0003FFFC with its lowest bit, the horizontal mirror bit, set. Such a cell
    // still counts as empty but no longer equals CMapCell::Empty(), so emptiness has to be tested
    // with IsEmpty.
    EXPECT_EQ(0x0003FFFDu, brush.GetCell(0, 0).word0);
    brush.MirrorHorizontally();
    // A second flip restores order and bits alike, so whole cells are compared here and not just
    // their letters.
    EXPECT_EQ(CMapCell::Block(1, 0, 'A'), brush.GetCell(0, 0));
    EXPECT_EQ(CMapCell::Block(1, 0, 'B'), brush.GetCell(1, 0));
    EXPECT_EQ(CMapCell::Empty(), brush.GetCell(2, 0));

    CMapLayer column;
    FillLayer(column, {"A", "B", "C"});
    column.MirrorVertically();
    EXPECT_EQ("C/B/A", Labels(column));
    EXPECT_TRUE(column.GetCell(0, 0).MirrorY());
    EXPECT_FALSE(column.GetCell(0, 0).MirrorX());
    column.MirrorVertically();
    EXPECT_EQ(CMapCell::Block(1, 0, 'A'), column.GetCell(0, 0));
}

TEST_F(LayerGridTest, CellsAreReadAndWrittenOnlyInsideTheLayer)
{
    CMapLayer layer;
    FillLayer(layer, k4x3);
    EXPECT_TRUE(layer.SetCell(3, 2, CMapCell::Block(1, 0, 'Z')));
    EXPECT_FALSE(layer.SetCell(4, 0, CMapCell::Block(1, 0, 'Z')));
    EXPECT_FALSE(layer.SetCell(0, -1, CMapCell::Block(1, 0, 'Z')));
    EXPECT_EQ("ABCD/EFGH/IJKZ", Labels(layer));
    // Reading outside the layer gives an empty cell, while GetLine gives null there; callers of
    // GetLine have to check.
    EXPECT_TRUE(layer.GetCell(-1, 0).IsEmpty());
    EXPECT_TRUE(layer.GetCell(0, 3).IsEmpty());
    EXPECT_EQ(nullptr, layer.GetLine(3));
    EXPECT_EQ(layer.GetLines()[1], layer.GetLine(1));
}

} // namespace
