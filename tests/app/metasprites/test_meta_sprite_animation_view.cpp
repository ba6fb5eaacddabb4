// The animation view ("AnimationView") of the MetaSprites page: where it shows the current entry,
// what it paints, and every gesture on it: hotspot selection, the add, move, delete and anchor
// tools over ranges of entries with undo and redo, keys, zoom, panning and playback.
#include "tests/app/metasprites/animation_view_fixture.h"

#include "foundation/string_table.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QWheelEvent>

namespace {

using AnimationViewTest = AnimationViewFixture;

// Alpha is 0xFF in these colours because the tests compare whole QRgb values from QImage::pixel,
// and a differing alpha byte would fail a comparison even where red, green and blue agree.
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGrey = 0xFF888888;
// The two cells of the checkerboard, 16 screen pixels a side: kCheckerA where cell column plus
// cell row is even, kCheckerB where the sum is odd.
constexpr QRgb kCheckerA = 0xFF333333;
constexpr QRgb kCheckerB = 0xFF666666;
constexpr QRgb kGrid = 0xFF444444;

// Takes red, green and blue from the frame's composed picture at (x, y), in frame pixels. qRgb
// sets the alpha to 255, so the result can stand for a screen pixel only where the picture is
// opaque; a transparent pixel shows the background instead.
QRgb PicturePixel(CMetaSpriteFrame& frame, int x, int y)
{
    const CPictureBitmap::RgbQuad q = frame.GetPicture()->pixelAt(x, y);
    return qRgb(q.red, q.green, q.blue);
}

// Copies the recorded texts in their order, so that one comparison with a list checks the wording,
// the order and that no further message was reported.
std::vector<std::string> Texts(const CRecordingMessageService& messages)
{
    std::vector<std::string> texts;
    for (const UserMessage& m : messages.Messages()) texts.push_back(m.text);
    return texts;
}

// ---------------------------------------------------------------------------------------------
// Geometry

TEST_F(AnimationViewTest, FrameRectangleSitsAtTheCentreMovedByTheOffsetOrOnTheAnchor)
{
    // One placement of the frame. The drawing area and the expected corner are in screen pixels,
    // while the offset is in frame pixels and so counts zoom times on the screen.
    struct Case
    {
        const char* what;
        QSize area;
        int32_t zoom;
        QPoint offset;
        bool anchorMode;
        QPoint expectedTopLeft;
    };
    // First case traced: half of 100 x 60 is (50, 30), lowered to multiples of 3 that is (48, 30),
    // and the offset adds 2 * 3 and -1 * 3, giving (54, 27). In the last case 101 / 2 = 50 and 61
    // / 2 = 30 drop to 49 and 28.
    const Case cases[] = {
        {"zoom 3, 100 x 60: centre (48, 30), offset (2, -1)", {100, 60}, 3, {2, -1}, false, {54, 27}},
        {"zoom 1, no offset: the centre", {100, 60}, 1, {0, 0}, false, {50, 30}},
        {"zoom 2, anchor (4, 5): 8 left and 10 up", {100, 60}, 2, {0, 0}, true, {50 - 8, 30 - 10}},
        {"zoom 7: centre lowered to multiples of 7", {101, 61}, 7, {0, 0}, false, {49, 28}},
    };
    CMetaSpriteAnimation* animation = MakeAnimation("Walk", {0});
    ASSERT_TRUE(bank->GetFrame(0)->AddHotSpot(4, 5));
    // Hotspot 1 is the one just added at (4, 5), since the frame already has hotspot 0. The anchor
    // stays set through all cases, and the cases without anchor mode show that it does not move
    // the picture there.
    animation->Get(0)->SetAnchor(1);
    const QSize picture = bank->GetFrame(0)->GetPicture()->getSize();
    for (const Case& c : cases) {
        // Adds what the tool panel, the 4 pixels beside it and the play bar take, so that exactly
        // the wanted area is left for drawing. The assertion below guards the sum, since the
        // expected corners depend on it.
        view->resize(c.area.width() + CAnimationToolPanel::kWidth + 4, c.area.height() + CAnimationPlayBar::kHeight);
        ASSERT_EQ(view->GetDrawingArea(), QRect(QPoint(0, 0), c.area)) << c.what;
        view->SetZoom(c.zoom);
        view->SetDisplayOffset(c.offset.x(), c.offset.y());
        view->SetAnchorMode(c.anchorMode);
        QRect rect;
        // GetFrameRect takes the offset as arguments, whereas FrameToScreen and ScreenToFrame are
        // given none and rely on the view's own. Both must get the same offset, or the checks
        // below would speak of different places.
        ASSERT_TRUE(view->GetFrameRect(c.offset.x(), c.offset.y(), &rect)) << c.what;
        EXPECT_EQ(rect, QRect(c.expectedTopLeft, picture * c.zoom)) << c.what;
        EXPECT_EQ(view->FrameToScreen(QPoint(3, 2)), c.expectedTopLeft + QPoint(3, 2) * c.zoom) << c.what;
        // Every screen pixel of a frame pixel leads back to it.
        for (int i = 0; i < c.zoom; ++i)
            EXPECT_EQ(view->ScreenToFrame(c.expectedTopLeft + QPoint(3 * c.zoom + i, 2 * c.zoom + i)), QPoint(3, 2))
                << c.what;
    }
}

// Goes through the states in which no picture is shown and ends with one that has a picture, so
// that the refusals can't come from a view that refuses everything.
TEST_F(AnimationViewTest, NoFrameRectangleWithoutAShownSpriteFrame)
{
    QRect rect;
    EXPECT_FALSE(view->GetFrameRect(0, 0, &rect)) << "no animation";
    MakeAnimation("Empty", {});
    EXPECT_FALSE(view->GetFrameRect(0, 0, &rect)) << "no entry";
    // An index of -1 makes a <SetSpeed> entry, which takes its speed from the second list. Entry 0
    // is therefore a command and entry 1 shows sprite frame 0.
    MakeAnimation("Speed", {-1, 0}, {200});
    EXPECT_FALSE(view->GetFrameRect(0, 0, &rect)) << "a command entry";
    SelectEntry(1);
    EXPECT_TRUE(view->GetFrameRect(0, 0, &rect)) << "a sprite frame";
}

// The play bar takes the full width at the bottom, and the panel and drawing area share the height
// left above it. The panel starts where the drawing area ends and leaves 4 pixels free at the
// right edge of the view.
TEST_F(AnimationViewTest, LayoutPutsThePlayBarBelowAndThePanelRight)
{
    view->resize(500, 400);
    EXPECT_EQ(view->PlayBar()->geometry(), QRect(0, 400 - CAnimationPlayBar::kHeight, 500, CAnimationPlayBar::kHeight));
    EXPECT_EQ(view->ToolPanel()->geometry(),
              QRect(500 - CAnimationToolPanel::kWidth - 4, 0, CAnimationToolPanel::kWidth, 400 - CAnimationPlayBar::kHeight));
    EXPECT_EQ(view->GetDrawingArea(), QRect(0, 0, 500 - CAnimationToolPanel::kWidth - 4, 400 - CAnimationPlayBar::kHeight));
    // The play bar's scroll bar spans from the group box to the bar's right edge.
    const QRect box = view->PlayBar()->Group()->geometry();
    // The button positions are relative to the group box's corner, so they hold wherever the box
    // is placed in the bar.
    EXPECT_EQ(view->PlayBar()->PlayButton()->pos(), box.topLeft() + QPoint(7, 9));
    EXPECT_EQ(view->PlayBar()->StopButton()->pos(), box.topLeft() + QPoint(33, 9));
    // The scroll bar begins 2 pixels after the box and takes up the rest, so its left edge and
    // width must add up to the view's width of 500.
    EXPECT_EQ(view->PlayBar()->ScrollBar()->x(), box.x() + box.width() + 2);
    EXPECT_EQ(view->PlayBar()->ScrollBar()->x() + view->PlayBar()->ScrollBar()->width(), 500);
}

// ---------------------------------------------------------------------------------------------
// Painting

TEST_F(AnimationViewTest, PaintsThePictureEnlargedOnBlackOrTransparentOverTheCheckerboard)
{
    MakeAnimation("Walk", {0});
    CMetaSpriteFrame& frame = *bank->GetFrame(0);
    // The sprite one pixel to the right: column 0 of the composed picture is transparent.
    frame.SetPlacementPosition(1, QPoint(1, 0));
    // At zoom 2 a frame pixel covers a block of 2 x 2 screen pixels, which is why frame
    // coordinates are doubled below and why the check runs over i = 0 and 1.
    view->SetZoom(2);
    QRect rect;
    ASSERT_TRUE(view->GetFrameRect(0, 0, &rect));
    // Measured after the sprite was moved, so that the last column and row belong to the picture
    // being painted.
    const QSize size = frame.GetPicture()->getSize();
    struct Case
    {
        const char* what;
        bool checkerboard;
    };
    for (const Case& c : {Case{"black background", false}, Case{"checkerboard", true}}) {
        view->SetCheckerboardOn(c.checkerboard);
        const QImage shown = Shown();
        // An opaque pixel away from the hotspot marker, every screen pixel of it.
        for (QPoint p : {QPoint(30, 20), QPoint(size.width() - 1, size.height() - 1)})
            for (int i = 0; i < 2; ++i)
                EXPECT_EQ(shown.pixel(rect.topLeft() + p * 2 + QPoint(i, i)), PicturePixel(frame, p.x(), p.y()))
                    << c.what;
        // The transparent column, low enough to miss the marker of hotspot (0, 0).
        const QPoint transparent = rect.topLeft() + QPoint(0, 2 * 20);
        // The cell comes from the position in the drawing area, not in the frame, so the pattern
        // stays still when the picture is moved or enlarged. A pixel at (40, 20) is in column 2
        // and row 1; the sum 3 is odd and gives kCheckerB.
        const QRgb expected = c.checkerboard ? ((transparent.x() / 16 + transparent.y() / 16) % 2 ? kCheckerB : kCheckerA)
                                             : kBlack;
        EXPECT_EQ(shown.pixel(transparent), expected) << c.what;
        // Outside the frame: the background.
        const QPoint outside(rect.left() - 3, rect.bottom() + 5);
        // This point is 3 pixels left of the frame and below it. The same rule must hold there as
        // under a transparent pixel, with no seam at the frame's edge.
        EXPECT_EQ(shown.pixel(outside),
                  c.checkerboard ? ((outside.x() / 16 + outside.y() / 16) % 2 ? kCheckerB : kCheckerA) : kBlack)
            << c.what;
    }
}

TEST_F(AnimationViewTest, GridLinesFollowTheZoom)
{
    MakeAnimation("Walk", {0});
    view->SetGridOn(true);
    // Both zooms divide 20, so column 20 holds a vertical line in each pass, and the next line is
    // at 24 or 25.
    for (int32_t zoom : {4, 5}) {
        view->SetZoom(zoom);
        const QImage shown = Shown();
        // Bottom-left of the drawing area, away from the frame and the name.
        const int x0 = 20, y = kAreaHeight - 3;
        EXPECT_EQ(shown.pixel(x0, y), kGrid) << zoom;
        // This pixel is black only if row y holds no horizontal line at this zoom; otherwise the
        // neighbour would be grid-coloured too and the vertical lines could not be told apart.
        EXPECT_EQ(shown.pixel(x0 + 1, y), kBlack) << zoom;
        EXPECT_EQ(shown.pixel(x0 + zoom, y), kGrid) << zoom;
    }
    view->SetGridOn(false);
    // The same pixel carried a line in both passes above, so black here shows that switching the
    // grid off takes effect.
    EXPECT_EQ(Shown().pixel(20, kAreaHeight - 3), kBlack);
}

// Two independent signs are checked: the pen turns from white to red for a selected hotspot, and
// the fill sets the anchor apart. The fill also depends on the selection, as a selected anchor is
// white instead of grey.
TEST_F(AnimationViewTest, HotSpotMarkersShowAnchorAndSelectionByPenAndFill)
{
    CMetaSpriteAnimation* animation = MakeAnimation("Walk", {0});
    AddHotSpotsToEveryFrame({{10, 10}});
    view->SetZoom(16); // markers of 16 x 16 pixels
    // Brings the markers into the drawing area. At zoom 16 the offset moves the picture 128 pixels
    // left and 64 up, so hotspot (10, 10), 160 pixels from the corner each way, lands 32 right of
    // and 96 below the centre.
    view->SetDisplayOffset(-8, -4);
    struct Case
    {
        const char* what;
        int32_t anchor;
        bool selected;
        QRgb pen;
        QRgb fill;
    };
    // The frame has hotspots 0 and 1, so anchor 5 refers to neither. That case must stay last,
    // because the check after the loop relies on the anchor it leaves behind.
    const Case cases[] = {
        {"plain", 0, false, kWhite, kBlack},
        {"selected", 0, true, kRed, kBlack},
        {"anchor", 1, false, kWhite, kGrey},
        {"anchor, selected", 1, true, kRed, kWhite},
        {"an anchor out of range stands for hotspot 0", 5, false, kWhite, kBlack},
    };
    for (const Case& c : cases) {
        animation->Get(0)->SetAnchor(c.anchor);
        // The selection carries over from the case before, so hotspot 1 is deselected first and
        // then selected only where the case asks for it.
        view->DeselectHotSpot(1);
        if (c.selected) view->SelectHotSpot(1);
        const QImage shown = Shown();
        const QPoint at = view->FrameToScreen(QPoint(10, 10));
        // Half of the 16 pixel marker in each direction is its middle, well inside the outline.
        EXPECT_EQ(shown.pixel(at + QPoint(8, 8)), c.fill) << c.what;
        // The circle touches the top row of its square only near the middle, and how many pixels
        // it covers there is left open. Any pixel of the pen's colour in that row is enough.
        bool penOnTop = false;
        for (int i = 0; i < 16; ++i) penOnTop = penOnTop || shown.pixel(at + QPoint(i, 0)) == c.pen;
        EXPECT_TRUE(penOnTop) << c.what;
        EXPECT_NE(shown.pixel(at), c.pen) << c.what << ": the square's corner lies outside the circle";
    }
    // Hotspot 0 is the anchor in the last case: grey-filled.
    const QImage shown = Shown();
    // Anchor 5 is still set, so the marker of hotspot 0 has the unselected anchor's fill.
    EXPECT_EQ(shown.pixel(view->FrameToScreen(QPoint(0, 0)) + QPoint(8, 8)), kGrey);
}

// An animation without entries has no picture and no markers. The name is still painted, the
// centre stays background, and the state is not reported as an error.
TEST_F(AnimationViewTest, ShowsTheAnimationNameAndNothingElseWithoutEntries)
{
    MakeAnimation("Walk", {});
    QImage shown = Shown();
    // Looks for any white pixel in the top left corner instead of certain ones, because the shape
    // of the letters depends on the font in use.
    bool white = false;
    for (int x = 1; x < 30; ++x)
        for (int y = 1; y < 12; ++y) white = white || shown.pixel(x, y) == kWhite;
    EXPECT_TRUE(white) << "the name in white";
    EXPECT_EQ(shown.pixel(kAreaWidth / 2, kAreaHeight / 2), kBlack);
    EXPECT_TRUE(messages.Messages().empty());
}

// Both drawings exist only between press and release, so each picture is taken while the button is
// still held down.
TEST_F(AnimationViewTest, RubberBandAndMovePreviewAreDrawnWhileDragging)
{
    MakeAnimation("Walk", {0});
    AddHotSpotsToEveryFrame({{10, 10}});
    view->SetZoom(2);
    // The band inverts what lies beneath it. Over black its edge comes out exactly white; over the
    // sprite the expected colour would depend on the picture.
    const QPoint from(20, 200), to(60, 230); // below the frame, on black
    QTest::mouseMove(view, from);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(view, to);
    QImage shown = Shown();
    // The band spans x 20 to 60 and y 200 to 230. (40, 200) is therefore on its top edge, (20,
    // 215) on its left edge and (40, 215) inside.
    EXPECT_EQ(shown.pixel(40, 200), kWhite) << "the band's top edge inverts black";
    EXPECT_EQ(shown.pixel(20, 215), kWhite) << "its left edge";
    EXPECT_EQ(shown.pixel(40, 215), kBlack) << "inside stays";
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(Shown().pixel(40, 200), kBlack) << "gone after the release";

    // The preview of a move: the selected hotspot drawn again, moved by whole frame pixels.
    view->SelectHotSpot(1);
    UseTool(CAnimationToolPanel::kIdMoveFree);
    // The drag starts on the marker of the selected hotspot, because that is the gesture the move
    // tool previews.
    const QPoint start = Inside(QPoint(10, 10));
    QTest::mouseMove(view, start);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, start);
    // At zoom 2, 41 screen pixels make 20 frame pixels with 1 left over. The preview must drop the
    // remainder and stand exactly at 10 + 20 = 30.
    QTest::mouseMove(view, start + QPoint(41, 41)); // 20 frame pixels each way, and a remainder
    shown = Shown();
    const QPoint moved = view->FrameToScreen(QPoint(30, 30));
    // At this zoom the marker is checked as 8 pixels wide, so its middle is 4 pixels in. The
    // preview has a white pen although the hotspot it stands for is selected, which keeps it apart
    // from the red original.
    EXPECT_EQ(shown.pixel(moved + QPoint(4, 4)), kBlack) << "filled black";
    bool pen = false;
    for (int i = 0; i < 8; ++i) pen = pen || shown.pixel(moved + QPoint(i, 0)) == kWhite;
    EXPECT_TRUE(pen) << "white pen";
    // Released where it was pressed, so the displacement is zero and the gesture ends without
    // shifting the hotspot.
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, start);
}

// ---------------------------------------------------------------------------------------------
// Selection

TEST_F(AnimationViewTest, ClicksAndBandsSelectWithShiftAndCtrl)
{
    MakeAnimation("Walk", {0});
    // h1 and h2 overlap; h3 apart.
    AddHotSpotsToEveryFrame({{20, 10}, {22, 10}, {40, 30}});
    // Every gesture below is given in frame points and turned into screen pixels at this zoom.
    view->SetZoom(2);
    // The steps build on one another: each starts from the selection the one before left, so they
    // can't be reordered or dropped singly. The expected list also fixes the order in which
    // hotspots were selected.
    struct Step
    {
        const char* what;
        std::vector<QPoint> path; // frame points of the press, moves and release
        Qt::KeyboardModifiers modifiers;
        std::vector<int32_t> selection;
    };
    // The toggling band begins at x 21, to the right of h1 at 20, so it holds h2 and h3 only. Both
    // were selected by the step before and drop out, leaving h1. The last band reaches (2, 2) and
    // adds hotspot 0 at the end of the list.
    const Step steps[] = {
        {"a click on the overlap takes the higher index", {{23, 10}}, Qt::NoModifier, {2}},
        {"a click elsewhere replaces it", {{40, 30}}, Qt::NoModifier, {3}},
        {"Shift adds", {{20, 10}}, Qt::ShiftModifier, {3, 1}},
        {"Ctrl on a selected one removes it", {{40, 30}}, Qt::ControlModifier, {1}},
        {"Ctrl on an unselected one adds it", {{40, 30}}, Qt::ControlModifier, {1, 3}},
        {"a click on nothing clears", {{60, 5}}, Qt::NoModifier, {}},
        {"a band takes every hotspot in it, last first", {{15, 5}, {45, 35}}, Qt::NoModifier, {3, 2, 1}},
        {"Ctrl with a band toggles", {{21, 5}, {45, 35}}, Qt::ControlModifier, {1}},
        {"Shift with a band adds", {{-2, -2}, {2, 2}}, Qt::ShiftModifier, {1, 0}},
    };
    UseTool(CAnimationToolPanel::kIdSelect);
    for (const Step& s : steps) {
        std::vector<QPoint> screen;
        // Aims at the lower right pixel of the 2 x 2 block that shows the frame point, so the way
        // back to frame coordinates has to round down. A path of a single point is a plain click.
        for (QPoint p : s.path) screen.push_back(view->FrameToScreen(p) + QPoint(1, 1));
        Drag(*view, screen, s.modifiers);
        EXPECT_EQ(view->GetSelection(), s.selection) << s.what;
    }
    // The selection outlives a change of entry.
    MakeAnimation("Run", {1, 2});
    EXPECT_EQ(view->GetSelection(), (std::vector<int32_t>{1, 0}));
}

// ---------------------------------------------------------------------------------------------
// Tools and commands

TEST_F(AnimationViewTest, AddToolAddsTheFramePointToEverySpriteFrameWithUndoAndRedo)
{
    // The entries are frame 0, a <SetSpeed> of 300, then frames 1 and 2. The command has no
    // hotspots and must be passed over, and entry 2, the current one, shows frame 1.
    MakeAnimation("Walk", {0, -1, 1, 2}, {300});
    SelectEntry(2);
    view->SetZoom(3);
    UseTool(CAnimationToolPanel::kIdAddHotSpot);
    QRect rect;
    ASSERT_TRUE(view->GetFrameRect(0, 0, &rect));
    struct Case
    {
        QPoint screen;
        QPoint added;
    };
    // The second click is 23 pixels right of and 12 below the picture's corner. At zoom 3 that is
    // 23 / 3 = 7 with a remainder and 12 / 3 = 4.
    const Case cases[] = {{rect.topLeft(), {0, 0}}, {rect.topLeft() + QPoint(3 * 7 + 2, 3 * 4), {7, 4}}};
    for (const Case& c : cases) {
        Click(*view, c.screen);
        for (int f : {0, 1, 2}) EXPECT_EQ(HotSpots(f).back(), c.added) << f;
    }
    // One hotspot each frame started with, plus one for each of the two clicks.
    for (int f : {0, 1, 2}) EXPECT_EQ(HotSpots(f).size(), 3u);
    EXPECT_EQ(HotSpots(3).size(), 1u) << "a frame outside the animation";
    // One undo takes the second click back from all three frames at once, so a click is a single
    // command. The first click's (0, 0) stays beside the original hotspot at the same point: equal
    // positions are allowed.
    ASSERT_TRUE(GetWorkspaceHistory().Undo());
    for (int f : {0, 1, 2}) EXPECT_EQ(HotSpots(f), (std::vector<QPoint>{{0, 0}, {0, 0}}));
    ASSERT_TRUE(GetWorkspaceHistory().Redo());
    for (int f : {0, 1, 2}) EXPECT_EQ(HotSpots(f).back(), QPoint(7, 4));
    EXPECT_TRUE(messages.Messages().empty());
}

// Each case starts from the same hotspots with 1 and 2 selected and entry 3 current. It then
// checks the shift in all six frames, the remembered choice and the history, followed by undo and
// redo. Hotspot 0 is not selected and must never move.
TEST_F(AnimationViewTest, MoveToolsShiftTheSelectionOverTheChosenEntries)
{
    const std::vector<QPoint> before{{0, 0}, {10, 10}, {20, 12}};
    struct Case
    {
        const char* what;
        int32_t tool;
        // Divided by the zoom and cut towards zero: (10, -7) becomes (3, -2), while (2, -2)
        // becomes (0, 0) and moves nothing.
        QPoint drag; // screen displacement at zoom 3
        Qt::KeyboardModifiers modifiers;
        // Without Ctrl no answer is queued and this is ignored. With Ctrl, an empty value stands
        // for Cancel.
        std::optional<int32_t> answer; // the Frames selection answer when Ctrl is held
        QPoint shift;                  // expected, in frame pixels
        // Left empty when the gesture must change nothing, in which case the history is expected
        // to stay empty as well.
        std::vector<int> movedFrames;
        // Each case begins with kAllFrames remembered, which is 0. A 0 after Cancel therefore
        // means the choice was left alone, while confirming with nothing checked is remembered as
        // 3 although no frame moves.
        int32_t rememberedAfter;
    };
    const Case cases[] = {
        {"free", CAnimationToolPanel::kIdMoveFree, {10, -7}, Qt::NoModifier, {}, {3, -2}, {3}, 0},
        {"horizontal only, diagonal drag", CAnimationToolPanel::kIdMoveHorizontal, {10, -7}, Qt::NoModifier, {}, {3, 0}, {3}, 0},
        {"vertical only, diagonal drag", CAnimationToolPanel::kIdMoveVertical, {10, -7}, Qt::NoModifier, {}, {0, -2}, {3}, 0},
        {"less than a frame pixel", CAnimationToolPanel::kIdMoveFree, {2, -2}, Qt::NoModifier, {}, {0, 0}, {}, 0},
        {"Ctrl, all previous frames", CAnimationToolPanel::kIdMoveFree, {6, 3}, Qt::ControlModifier,
         CFramesSelectionService::kAllPreviousFrames, {2, 1}, {0, 1, 2, 3}, 2},
        {"Ctrl, all next frames", CAnimationToolPanel::kIdMoveFree, {6, 3}, Qt::ControlModifier,
         CFramesSelectionService::kAllNextFrames, {2, 1}, {3, 4, 5}, 1},
        {"Ctrl, all frames", CAnimationToolPanel::kIdMoveFree, {6, 3}, Qt::ControlModifier,
         CFramesSelectionService::kAllFrames, {2, 1}, {0, 1, 2, 3, 4, 5}, 0},
        {"Ctrl, none checked", CAnimationToolPanel::kIdMoveFree, {6, 3}, Qt::ControlModifier,
         CFramesSelectionService::kNoneChecked, {0, 0}, {}, 3},
        {"Ctrl, Cancel", CAnimationToolPanel::kIdMoveFree, {6, 3}, Qt::ControlModifier, std::nullopt, {0, 0}, {}, 0},
    };
    for (const Case& c : cases) {
        // The frames belong to the bank and keep the last case's changes, so their hotspots are
        // rebuilt. Removal goes from the end and stops at one, since a frame keeps its last
        // hotspot; the list is then refilled from index 1.
        for (int f = 0; f < 6; ++f) {
            CMetaSpriteFrame* frame = bank->GetFrame(f);
            while (frame->GetHotSpotCount() > 1) frame->RemoveHotSpotAt(frame->GetHotSpotCount() - 1);
            for (size_t i = 1; i < before.size(); ++i) frame->AddHotSpot(int16_t(before[i].x()), int16_t(before[i].y()));
        }
        // The choice is kept by the dialog class and outlasts a case, so it is set back here to
        // make rememberedAfter mean something.
        CFramesSelectionDialog::RememberChoice(CFramesSelectionService::kAllFrames);
        frames.answers.clear();
        if (c.modifiers & Qt::ControlModifier) frames.answers.push_back(c.answer);
        MakeAnimation(std::string("Walk") + c.what, {0, 1, 2, 3, 4, 5});
        SelectEntry(3);
        view->SetZoom(3);
        view->SelectHotSpot(1);
        view->SelectHotSpot(2);
        UseTool(c.tool);
        const QPoint start = Inside(before[1]);
        // Press on hotspot 1, one move half way, release at the full distance. The result must
        // follow from the whole displacement, not from the sum of separately rounded steps.
        Drag(*view, {start, start + QPoint(c.drag.x() / 2, c.drag.y() / 2), start + c.drag}, c.modifiers);
        for (int f = 0; f < 6; ++f) {
            const bool moved = std::find(c.movedFrames.begin(), c.movedFrames.end(), f) != c.movedFrames.end();
            const QPoint shift = moved ? c.shift : QPoint(0, 0);
            EXPECT_EQ(HotSpots(f), (std::vector<QPoint>{before[0], before[1] + shift, before[2] + shift}))
                << c.what << ", frame " << f;
        }
        EXPECT_EQ(CFramesSelectionDialog::RememberedChoice(), c.rememberedAfter) << c.what;
        // However many frames move, the gesture is one command. The history must be empty at the
        // start of each case for this count to hold, so a case that changes nothing has to find 0
        // even after one that recorded a command.
        EXPECT_EQ(GetWorkspaceHistory().Count(), c.movedFrames.empty() ? 0 : 1) << c.what;
        // Nothing was recorded in these cases, so there is nothing to undo.
        if (c.movedFrames.empty()) continue;
        ASSERT_TRUE(GetWorkspaceHistory().Undo()) << c.what;
        for (int f = 0; f < 6; ++f) EXPECT_EQ(HotSpots(f), before) << c.what << ", undone, frame " << f;
        ASSERT_TRUE(GetWorkspaceHistory().Redo()) << c.what;
        EXPECT_EQ(HotSpots(c.movedFrames.front())[1], before[1] + c.shift) << c.what << ", redone";
    }
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(AnimationViewTest, TheDialogOpensOnTheRememberedChoice)
{
    MakeAnimation("Walk", {0, 1, 2});
    SelectEntry(1);
    int32_t first = -1, last = -1;
    // Answers are taken in the order given, one for each dialog opened.
    frames.answers = {CFramesSelectionService::kAllNextFrames, CFramesSelectionService::kAllPreviousFrames};
    ASSERT_TRUE(view->AskEntryRange(bank->GetCurrentAnimation(), Qt::ControlModifier, &first, &last));
    // With entry 1 of three current, both directions include the current entry: the next frames
    // are 1 to 2, the previous ones 0 to 1.
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(1, 2));
    ASSERT_TRUE(view->AskEntryRange(bank->GetCurrentAnimation(), Qt::ControlModifier, &first, &last));
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(0, 1));
    // Records the choice each dialog opened with. The first opened on 0, all frames; the second on
    // 1, the answer just given to the first.
    EXPECT_EQ(frames.opened, (std::vector<int32_t>{0, 1}));
    ASSERT_TRUE(view->AskEntryRange(bank->GetCurrentAnimation(), Qt::NoModifier, &first, &last));
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(1, 1)) << "without Ctrl: the current entry";
    EXPECT_FALSE(view->AskEntryRange(nullptr, Qt::NoModifier, &first, &last));
    MakeAnimation("Empty", {});
    // The dialog is confirmed here, so the refusal comes from the missing entries and not from a
    // cancelled question.
    frames.answers = {CFramesSelectionService::kAllFrames};
    EXPECT_FALSE(view->AskEntryRange(bank->GetCurrentAnimation(), Qt::ControlModifier, &first, &last))
        << "no entries: an empty range";
}

// The hotspots to delete are picked on the current entry and removed by index from each frame in
// the chosen range. Entry 1 is anchored on one of them, which ties the anchor's fate to the same
// command.
TEST_F(AnimationViewTest, DeleteRemovesTheSelectionFromTheEntriesAndClearsIt)
{
    struct Case
    {
        const char* what;
        Qt::KeyboardModifiers modifiers;
        std::optional<int32_t> answer;
        std::vector<int> changedFrames;
    };
    const Case cases[] = {
        {"the current entry", Qt::NoModifier, {}, {1}},
        {"Ctrl, all frames", Qt::ControlModifier, CFramesSelectionService::kAllFrames, {0, 1, 2}},
        {"Ctrl, Cancel", Qt::ControlModifier, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        // Puts back what the last case deleted, since the frames are shared by all cases. Hotspot
        // 0 stays throughout, as the last one can't be removed.
        for (int f = 0; f < 3; ++f) {
            CMetaSpriteFrame* frame = bank->GetFrame(f);
            while (frame->GetHotSpotCount() > 1) frame->RemoveHotSpotAt(frame->GetHotSpotCount() - 1);
            for (QPoint p : {QPoint(5, 5), QPoint(6, 6), QPoint(7, 7)}) frame->AddHotSpot(int16_t(p.x()), int16_t(p.y()));
        }
        const std::vector<QPoint> all{{0, 0}, {5, 5}, {6, 6}, {7, 7}};
        frames.answers.clear();
        if (c.modifiers & Qt::ControlModifier) frames.answers.push_back(c.answer);
        CMetaSpriteAnimation* animation = MakeAnimation(std::string("Walk") + c.what, {0, 1, 2});
        SelectEntry(1);
        animation->Get(1)->SetAnchor(3);
        // Indexes 3 and 1 refer to the list as it stands before the deletion. Removing 1 first
        // would turn 3 into 2, so this pair shows whether the command copes with the shift: only
        // (0, 0) and (6, 6) may remain.
        view->SelectHotSpot(3);
        view->SelectHotSpot(1);
        Key(*view, Qt::Key_Delete, c.modifiers);
        // Holds in the Cancel case too: the key clears the selection even when no hotspot is
        // deleted.
        EXPECT_TRUE(view->GetSelection().empty()) << c.what;
        for (int f = 0; f < 3; ++f) {
            const bool changed = std::find(c.changedFrames.begin(), c.changedFrames.end(), f) != c.changedFrames.end();
            const std::vector<QPoint> expected = changed ? std::vector<QPoint>{{0, 0}, {6, 6}} : all;
            EXPECT_EQ(HotSpots(f), expected) << c.what << ", frame " << f;
        }
        // The anchor refers to deleted hotspot 3 and falls back to 0. After Cancel it must still
        // be 3.
        EXPECT_EQ(animation->Get(1)->GetAnchor(), c.changedFrames.empty() ? 3 : 0) << c.what << ": a deleted anchor";
        if (c.changedFrames.empty()) continue;
        // Undo has to restore the hotspots at their old indexes as well as the anchor; otherwise
        // anchor 3 would refer to another hotspot.
        ASSERT_TRUE(GetWorkspaceHistory().Undo());
        for (int f = 0; f < 3; ++f) EXPECT_EQ(HotSpots(f), all) << c.what << ", undone";
        EXPECT_EQ(animation->Get(1)->GetAnchor(), 3) << c.what;
        ASSERT_TRUE(GetWorkspaceHistory().Redo());
        EXPECT_EQ(HotSpots(c.changedFrames.front()).size(), 2u) << c.what;
    }
}

TEST_F(AnimationViewTest, AFailingCommandSaysSo)
{
    // Every frame keeps its last hotspot: deleting hotspot 0 alone cannot be done.
    MakeAnimation("Walk", {0});
    // A new frame has exactly one hotspot, so this selects all of them.
    view->SelectHotSpot(0);
    Key(*view, Qt::Key_Delete);
    // The comparison with the whole list also shows that the failure is reported once.
    EXPECT_EQ(Texts(messages), (std::vector<std::string>{"ERROR : Can't execute command"}));
    EXPECT_EQ(HotSpots(0).size(), 1u);
    // A command that failed must not stay in the history, where Undo would try to take back a
    // change that never happened.
    EXPECT_EQ(GetWorkspaceHistory().Count(), 0);
}

TEST_F(AnimationViewTest, AnchorToolAnchorsTheEntryOnTheHotSpotClickedAndAnchorModeCentresIt)
{
    CMetaSpriteAnimation* animation = MakeAnimation("Walk", {0, 1});
    // The two points get indexes 1 and 2, since index 0 is the hotspot each frame already has and
    // the entry's first anchor.
    AddHotSpotsToEveryFrame({{4, 5}, {30, 20}});
    view->SetZoom(2);
    UseTool(CAnimationToolPanel::kIdSetAnchor);
    bool modified = false;
    // The history keeps this pointer and writes to the local variable through it, so it must be
    // detached before the variable goes out of scope. Only EXPECT checks stand between the two
    // calls; an ASSERT would return early and leave the pointer behind.
    GetWorkspaceHistory().SetModifiedFlag(&modified);
    // The top right corner of the drawing area is away from all markers.
    Click(*view, QPoint(kAreaWidth - 5, 5));
    EXPECT_EQ(animation->Get(0)->GetAnchor(), 0) << "a click on no hotspot";
    EXPECT_FALSE(modified);
    Click(*view, Inside(QPoint(4, 5)));
    EXPECT_EQ(animation->Get(0)->GetAnchor(), 1);
    EXPECT_TRUE(modified) << "the workspace stores the anchor";
    GetWorkspaceHistory().SetModifiedFlag(nullptr);
    EXPECT_EQ(animation->Get(1)->GetAnchor(), 0) << "only the current entry";
    // An undoable command, named in the Edit menu; a click on the anchor it already has is none.
    ASSERT_EQ(GetWorkspaceHistory().Count(), 1);
    EXPECT_EQ(GetWorkspaceHistory().CursorCommand()->GetName(), "MetaSpriteEditor : Set Anchor");
    Click(*view, Inside(QPoint(4, 5)));
    // Still the one command from the first click: setting the anchor to the value it has adds no
    // step for Undo.
    EXPECT_EQ(GetWorkspaceHistory().Count(), 1);
    ASSERT_EQ(GetWorkspaceHistory().Undo(), 1);
    EXPECT_EQ(animation->Get(0)->GetAnchor(), 0);
    ASSERT_EQ(GetWorkspaceHistory().Redo(), 1);
    EXPECT_EQ(animation->Get(0)->GetAnchor(), 1);
    // Half the area, lowered to a multiple of zoom 2: a width of 55 would give 27 and then 26. In
    // anchor mode the anchor's point lies exactly there, whatever its place in the picture.
    const QPoint centre(kAreaWidth / 2 / 2 * 2, kAreaHeight / 2 / 2 * 2);
    view->ToolPanel()->Button(CAnimationToolPanel::kIdAnchorMode)->click();
    EXPECT_TRUE(view->IsAnchorMode());
    EXPECT_EQ(view->FrameToScreen(QPoint(4, 5)), centre);
    // Shown: the anchor's grey-filled marker starts at the centre.
    EXPECT_EQ(Shown().pixel(centre + QPoint(4, 4)), kGrey);
}

// ---------------------------------------------------------------------------------------------
// Keys, zoom and panning

TEST_F(AnimationViewTest, KeysMoveThePictureStepThroughEntriesAndPickTools)
{
    MakeAnimation("Walk", {0, 1, 2});
    // The state expected after one key press. The offset and the entry are set anew for each case,
    // but the tool is not.
    struct Case
    {
        const char* what;
        int32_t startEntry;
        Qt::Key key;
        QPoint offset;
        int32_t entry;
        int32_t tool;
    };
    // The order of the tool keys matters. The rows before F6 expect the Select tool the panel
    // starts with, and F5 comes last so that it has to switch back from the tool F8 picked.
    const Case cases[] = {
        {"Left moves the picture right", 0, Qt::Key_Left, {1, 0}, 0, CAnimationToolPanel::kIdSelect},
        {"Right", 0, Qt::Key_Right, {-1, 0}, 0, CAnimationToolPanel::kIdSelect},
        {"Up moves the picture down", 0, Qt::Key_Up, {0, 1}, 0, CAnimationToolPanel::kIdSelect},
        {"Down", 0, Qt::Key_Down, {0, -1}, 0, CAnimationToolPanel::kIdSelect},
        {"2 steps on", 1, Qt::Key_2, {0, 0}, 2, CAnimationToolPanel::kIdSelect},
        {"2 on the last entry stays", 2, Qt::Key_2, {0, 0}, 2, CAnimationToolPanel::kIdSelect},
        {"1 steps back", 2, Qt::Key_1, {0, 0}, 1, CAnimationToolPanel::kIdSelect},
        {"1 on entry 0 stays", 0, Qt::Key_1, {0, 0}, 0, CAnimationToolPanel::kIdSelect},
        {"F6", 0, Qt::Key_F6, {0, 0}, 0, CAnimationToolPanel::kIdMoveFree},
        {"F7", 0, Qt::Key_F7, {0, 0}, 0, CAnimationToolPanel::kIdMoveHorizontal},
        {"F8", 0, Qt::Key_F8, {0, 0}, 0, CAnimationToolPanel::kIdMoveVertical},
        {"F5", 0, Qt::Key_F5, {0, 0}, 0, CAnimationToolPanel::kIdSelect},
    };
    for (const Case& c : cases) {
        view->SetDisplayOffset(0, 0);
        SelectEntry(c.startEntry);
        // Choosing the start entry may itself leave notices behind, so the list is emptied to hold
        // only what the key causes.
        page->posted.clear();
        Key(*view, c.key);
        EXPECT_EQ(view->GetDisplayOffset(), c.offset) << c.what;
        EXPECT_EQ(view->GetCurrentEntry(), c.entry) << c.what;
        EXPECT_EQ(view->ToolPanel()->GetTool(), c.tool) << c.what;
        if (c.key == Qt::Key_1 || c.key == Qt::Key_2) {
            // One notice is expected even when the entry stays the same, as with 2 on the last
            // entry or 1 on entry 0.
            EXPECT_EQ(page->posted, (std::vector<ReceivedNotice>{{WM_SPRITE_SELECT_ENTRY, c.entry}})) << c.what;
        }
    }
    // Without a frame shown the arrows do nothing.
    MakeAnimation("Empty", {});
    view->SetDisplayOffset(0, 0);
    Key(*view, Qt::Key_Left);
    EXPECT_EQ(view->GetDisplayOffset(), QPoint(0, 0));
}

TEST_F(AnimationViewTest, WheelAndZoomButtonsZoomBetweenOneAndSixteen)
{
    MakeAnimation("Walk", {0});
    struct Case
    {
        int32_t from;
        int notches;
        int32_t expected;
    };
    // Each notch is one zoom step, so 3 with three notches gives 6. Results are held within 1 and
    // 16, also when one event carries far more notches than there are steps, as from 2 by -20.
    const Case cases[] = {{1, 1, 2}, {3, 3, 6}, {16, 1, 16}, {1, -1, 1}, {5, -2, 3}, {2, -20, 1}};
    const QPoint at(50, 50);
    for (const Case& c : cases) {
        view->SetZoom(c.from);
        // A notch of a usual mouse wheel is 120 in Qt's angle delta, which counts eighths of a
        // degree. The pixel delta is left empty, so the zoom has to come from the angle.
        QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120 * c.notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
        EXPECT_EQ(view->GetZoom(), c.expected) << c.from << " by " << c.notches;
    }
    struct Button
    {
        int32_t id;
        int32_t from;
        int32_t expected;
    };
    // The buttons move by one and stop at the same limits as the wheel.
    for (const Button& b : {Button{CAnimationToolPanel::kIdZoomIn, 16, 16}, Button{CAnimationToolPanel::kIdZoomIn, 4, 5},
                            Button{CAnimationToolPanel::kIdZoomOut, 1, 1}, Button{CAnimationToolPanel::kIdZoomOut, 4, 3}}) {
        view->SetZoom(b.from);
        view->ToolPanel()->Button(b.id)->click();
        EXPECT_EQ(view->GetZoom(), b.expected) << b.id << " from " << b.from;
    }
    // Both values are moved away from their defaults first, so the checks after the click can't
    // pass by themselves.
    view->SetZoom(7);
    view->SetDisplayOffset(3, -2);
    view->ToolPanel()->Button(CAnimationToolPanel::kIdResetView)->click();
    EXPECT_EQ(view->GetZoom(), 1);
    EXPECT_EQ(view->GetDisplayOffset(), QPoint(0, 0));
}

TEST_F(AnimationViewTest, PanningMovesTheOffsetByWholeFramePixels)
{
    MakeAnimation("Walk", {0});
    view->SetZoom(3);
    struct Case
    {
        const char* what;
        Qt::MouseButton button;
        int32_t tool;
        std::vector<QPoint> path;
        QPoint offset;
    };
    // At zoom 3 a move of (10, -6) pixels gives (3, -2) frame pixels. In the third case each step
    // is a third of a frame pixel; rounding every step by itself would lose them all, yet together
    // they must give 1.
    const Case cases[] = {
        {"middle button", Qt::MiddleButton, CAnimationToolPanel::kIdSelect, {{100, 100}, {110, 94}}, {3, -2}},
        {"pan tool", Qt::LeftButton, CAnimationToolPanel::kIdPan, {{100, 100}, {91, 100}}, {-3, 0}},
        {"small steps add up", Qt::MiddleButton, CAnimationToolPanel::kIdSelect,
         {{100, 100}, {101, 100}, {102, 100}, {103, 100}}, {1, 0}},
        {"the left button with another tool does not pan", Qt::LeftButton, CAnimationToolPanel::kIdMoveFree,
         {{100, 100}, {130, 130}}, {0, 0}},
    };
    for (const Case& c : cases) {
        view->SetDisplayOffset(0, 0);
        UseTool(c.tool);
        // These points are plain view pixels, as only the distance between them matters here.
        Drag(*view, c.path, Qt::NoModifier, c.button);
        EXPECT_EQ(view->GetDisplayOffset(), c.offset) << c.what;
    }
}

// ---------------------------------------------------------------------------------------------
// Panel and focus

TEST_F(AnimationViewTest, ToolPanelStartsOnSelectAndHandsTheFocusBack)
{
    EXPECT_EQ(view->ToolPanel()->GetTool(), CAnimationToolPanel::kIdSelect);
    // Every button shows its own picture.
    std::vector<QAbstractButton*> buttons{view->PlayBar()->PlayButton(), view->PlayBar()->StopButton()};
    // Counts through the ids from Select to Checkerboard, so they must be consecutive and each
    // must have a button. An id in between without one fails the null check below.
    for (int32_t id = CAnimationToolPanel::kIdSelect; id <= CAnimationToolPanel::kIdCheckerboard; ++id)
        buttons.push_back(view->ToolPanel()->Button(id));
    for (QAbstractButton* button : buttons) {
        ASSERT_NE(button, nullptr);
        const QImage picture = button->icon().pixmap(16, 16).toImage();
        EXPECT_FALSE(picture.isNull()) << button->property("controlId").toInt();
        // Counts the pixels that are not fully transparent, because an icon that failed to draw
        // can still give a picture of the right size.
        int drawn = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) drawn += qAlpha(picture.pixel(x, y)) != 0;
        EXPECT_GE(drawn, 10) << button->property("controlId").toInt() << ": not an empty picture";
    }
    for (int32_t id : {CAnimationToolPanel::kIdGrid, CAnimationToolPanel::kIdAnchorMode, CAnimationToolPanel::kIdCheckerboard})
        EXPECT_FALSE(view->ToolPanel()->Button(id)->isChecked()) << id;
    page->activateWindow();
    // A widget has the keyboard focus only while its window is active, so the focus checks below
    // would be meaningless before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    // The recorder pane serves as another place for the focus, which it can take only with a
    // suitable policy.
    recorder->setFocusPolicy(Qt::StrongFocus);
    for (int32_t id : {CAnimationToolPanel::kIdPan, CAnimationToolPanel::kIdGrid, CAnimationToolPanel::kIdZoomIn}) {
        // The focus is taken away from the view before each click, so finding it there afterwards
        // is the click's doing.
        recorder->setFocus();
        QAbstractButton* button = view->ToolPanel()->Button(id);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        EXPECT_TRUE(view->hasFocus()) << id;
    }
    // The clicks must also have done their work: the pan tool is chosen, the grid is on, and the
    // zoom went from 1 to 2.
    EXPECT_EQ(view->ToolPanel()->GetTool(), CAnimationToolPanel::kIdPan);
    EXPECT_TRUE(view->IsGridOn());
    EXPECT_EQ(view->GetZoom(), 2);
}

// ---------------------------------------------------------------------------------------------
// Notices and the play bar

TEST_F(AnimationViewTest, NoticesSetTheEntryAndThePlayBarFollows)
{
    CMetaSpriteAnimation* animation = MakeAnimation("Walk", {0, 1, 2, 3});
    CFrameScrollBar* bar = view->PlayBar()->ScrollBar();
    // The range runs over entry indexes, so four entries end at 3.
    EXPECT_EQ(bar->maximum(), 3);
    SelectEntry(2);
    EXPECT_EQ(view->GetCurrentEntry(), 2);
    EXPECT_EQ(view->GetNextEntry(), 2);
    EXPECT_EQ(bar->value(), 2);
    // Entries removed under the current one: the view goes back to entry 0.
    animation->RemoveAt(3);
    animation->RemoveAt(2);
    page->PostToPanes(WM_SPRITE_CONTENT_CHANGED, 0);
    Deliver();
    EXPECT_EQ(view->GetCurrentEntry(), 0);
    EXPECT_EQ(bar->maximum(), 1);
    EXPECT_EQ(bar->value(), 0);
    // A change that leaves a frame under the current entry keeps it.
    SelectEntry(1);
    page->PostToPanes(WM_SPRITE_CONTENT_CHANGED, 0);
    Deliver();
    EXPECT_EQ(view->GetCurrentEntry(), 1);
    // A new animation: playback stops and the first entry shows.
    ASSERT_TRUE(view->Play());
    MakeAnimation("Run", {4, 5});
    EXPECT_FALSE(timers.IsRunning(CMetaSpriteAnimationView::kPlaybackTimer));
    EXPECT_EQ(view->GetCurrentEntry(), 0);
    EXPECT_EQ(bar->maximum(), 1);
    // Without an animation: range 0 .. 1 at 0.
    view->PlayBar()->UpdateEntryScrollBar(nullptr, 5);
    EXPECT_EQ(std::make_pair(bar->maximum(), bar->value()), std::make_pair(1, 0));
}

TEST_F(AnimationViewTest, EntryScrollBarWrapsAndAsksThePanesToShowItsPosition)
{
    MakeAnimation("Walk", {0, 1, 2});
    CFrameScrollBar* bar = view->PlayBar()->ScrollBar();
    struct Case
    {
        const char* what;
        int from;
        QAbstractSlider::SliderAction action;
        int to;
    };
    // With three entries, every action moves by a single entry: a page is one step, and the two
    // ends move one step instead of jumping. Only the single steps are shown passing an end, from
    // 2 to 0 and from 0 to 2.
    const Case cases[] = {
        {"line right", 0, QAbstractSlider::SliderSingleStepAdd, 1},
        {"line right on the last wraps", 2, QAbstractSlider::SliderSingleStepAdd, 0},
        {"page right", 1, QAbstractSlider::SliderPageStepAdd, 2},
        {"right end moves one", 0, QAbstractSlider::SliderToMaximum, 1},
        {"line left on 0 wraps", 0, QAbstractSlider::SliderSingleStepSub, 2},
        {"page left", 2, QAbstractSlider::SliderPageStepSub, 1},
        {"left end moves one", 2, QAbstractSlider::SliderToMinimum, 1},
    };
    for (const Case& c : cases) {
        SelectEntry(c.from);
        // Makes sure the bar followed the start entry; the action is applied to the bar's own
        // value.
        ASSERT_EQ(bar->value(), c.from) << c.what;
        page->posted.clear();
        bar->triggerAction(c.action);
        // The action only posts a notice. The view changes its entry when that notice is
        // delivered.
        Deliver();
        EXPECT_EQ(bar->value(), c.to) << c.what;
        EXPECT_EQ(page->posted, (std::vector<ReceivedNotice>{{WM_SPRITE_SELECT_ENTRY, c.to}})) << c.what;
        EXPECT_EQ(view->GetCurrentEntry(), c.to) << c.what;
    }
    // The thumb takes its own position.
    EXPECT_EQ(bar->PositionAfter(QAbstractSlider::SliderMove, 2), 2);
    EXPECT_EQ(bar->PositionAfter(QAbstractSlider::SliderNoAction, 2), bar->value());
}

// ---------------------------------------------------------------------------------------------
// Playback

TEST_F(AnimationViewTest, PlaybackShowsEachSpriteFrameAndRunsSetSpeedOnTheWay)
{
    // e0 = <SetSpeed> 300, e1 = frame A, e2 = frame B, speed 100.
    CMetaSpriteAnimation* animation = MakeAnimation("Walk", {-1, 0, 1}, {300});
    // Drops the notices from setting up the animation, so that the last one received belongs to
    // playback.
    recorder->received.clear();
    // The fake time of each tick, the entry announced to the other panes and the speed in force
    // after the tick.
    std::vector<std::tuple<int64_t, int32_t, uint16_t>> shown;
    ASSERT_TRUE(view->PlayBar()->PlayButton()->isEnabled());
    view->PlayBar()->PlayButton()->click();
    EXPECT_TRUE(view->IsPlaying());
    EXPECT_EQ(timers.starts, (std::vector<CFakeWindowTimers::Start>{{0, 100}}));
    // The 50 ms steps are finer than either timer period used here, so a tick coming too early
    // would show up with its own time.
    for (int64_t t = 0; t <= 1000; t += 50) {
        timers.AdvanceTo(t, [&](int32_t id) {
            view->OnTimer(id);
            // The other panes heard of the entry before the tick ended.
            ASSERT_FALSE(recorder->received.empty());
            shown.emplace_back(timers.now, recorder->received.back().wParam, view->GetPlaySpeed());
        });
    }
    // At 100 the tick runs <SetSpeed>, takes on 300 and shows entry 1 within the same tick. Entry
    // 2 follows at 400. At 700 playback wraps, runs the command again and shows entry 1, and entry
    // 2 comes at 1000. The command never takes up a tick of its own.
    const std::vector<std::tuple<int64_t, int32_t, uint16_t>> expected{
        {100, 1, 300}, {400, 2, 300}, {700, 1, 300}, {1000, 2, 300}};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(view->GetCurrentEntry(), 2);
    EXPECT_EQ(view->PlayBar()->ScrollBar()->value(), 2);
    // The timer was restarted at 300 each time the <SetSpeed> entry was passed.
    EXPECT_EQ(timers.starts, (std::vector<CFakeWindowTimers::Start>{{0, 100}, {100, 300}, {700, 300}}));
    view->PlayBar()->StopButton()->click();
    EXPECT_FALSE(timers.IsRunning(CMetaSpriteAnimationView::kPlaybackTimer));
    // The next Play starts with the speed playback left, and playing never changed what the
    // workspace stores.
    ASSERT_TRUE(view->Play());
    // The view keeps 300 as its own play speed, while the speed stored in the animation remains
    // the default, as checked below.
    EXPECT_EQ(timers.starts.back().ms, 300u);
    view->Stop();
    EXPECT_EQ(animation->GetSpeed(), CMetaSpriteAnimation::kDefaultSpeed);
}

TEST_F(AnimationViewTest, PlaybackEdgeCases)
{
    // Without entries the first tick stops the timer.
    MakeAnimation("Empty", {});
    // Play succeeds even without entries; it is the first tick, at 100 ms, that finds nothing to
    // show and ends playback.
    ASSERT_TRUE(view->Play());
    AdvanceTo(100);
    EXPECT_FALSE(timers.IsRunning(CMetaSpriteAnimationView::kPlaybackTimer));
    EXPECT_EQ(view->GetCurrentEntry(), 0);
    // A timer that cannot run.
    MakeAnimation("Walk", {0, 1});
    // From here the fake timers fail to start, which makes Play return false and report one error.
    timers.refuse = true;
    EXPECT_FALSE(view->Play());
    EXPECT_EQ(Texts(messages), (std::vector<std::string>{"ERROR : Can't play animation"}));
    timers.refuse = false;
    // Other timers are not the view's; without an animation a tick only resets the next entry.
    SelectEntry(1);
    // Timer id 2 is not the playback timer, so the entry must stay as it is.
    view->OnTimer(2);
    EXPECT_EQ(view->GetCurrentEntry(), 1);
    bank->SetCurrentAnimation(nullptr);
    view->OnTimer(CMetaSpriteAnimationView::kPlaybackTimer);
    // Entry 1 was selected above, so the 0 comes from this tick.
    EXPECT_EQ(view->GetNextEntry(), 0);
    EXPECT_FALSE(view->Play()) << "no animation to play";
}

TEST_F(AnimationViewTest, PlaybackRunsOnRealTimersByDefault)
{
    CMetaSpriteAnimation* animation = MakeAnimation("Walk", {0, 1});
    // A short period of 16 ms keeps the wait on a real clock brief.
    animation->SetSpeed(16);
    // Passing null takes the fake timers away, and the view falls back on real ones.
    view->SetWindowTimers(nullptr);
    ASSERT_TRUE(view->Play());
    // Runs the event loop until playback has moved on from entry 0, so the test does not depend on
    // exact timing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->GetCurrentEntry() == 1; }));
    view->Stop();
}

// ---------------------------------------------------------------------------------------------
// The dialog

TEST(FramesSelectionDialogTest, ShowsItsTextsAndTheChoiceItOpensWith)
{
    // The dialog is built but never run: its texts and choice can be read without showing it.
    CFramesSelectionDialog dialog(nullptr, CFramesSelectionService::kAllNextFrames);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Frames selection"));
    struct Case
    {
        int32_t id;
        const char* text;
        int32_t choice;
    };
    const Case cases[] = {{CFramesSelectionDialog::kIdAllNextFrames, "All next frames", 1},
                          {CFramesSelectionDialog::kIdAllPreviousFrames, "All previous frames", 2},
                          {CFramesSelectionDialog::kIdAllFrames, "All frames", 0}};
    // Read before any button is touched, so it is the choice handed to the constructor.
    EXPECT_EQ(dialog.GetChoice(), 1);
    for (const Case& c : cases) {
        auto* radio = qobject_cast<QRadioButton*>(dialog.Control(c.id));
        ASSERT_NE(radio, nullptr) << c.text;
        EXPECT_EQ(radio->text(), QString::fromLatin1(c.text));
        // The choice must follow the button just checked, although another one was checked before
        // it.
        radio->setChecked(true);
        EXPECT_EQ(dialog.GetChoice(), c.choice) << c.text;
    }
    // Opened with nothing checked, the dialog reports the same value back, so this choice survives
    // being remembered and offered again.
    CFramesSelectionDialog none(nullptr, CFramesSelectionService::kNoneChecked);
    EXPECT_EQ(none.GetChoice(), CFramesSelectionService::kNoneChecked);
}

} // namespace
