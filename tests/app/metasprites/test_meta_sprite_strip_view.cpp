// The three frame strips of the MetaSprites page driven headless: cells and extent, what they
// paint, selection with Shift and Ctrl, frames dragged into the animation at the cursor, entries
// moved and deleted, <SetSpeed> inserted from the popup and edited by a double click, with undo
// and redo of every edit.
#include "app/metasprites/meta_sprite_animation_view.h"
#include "spriteeditor/sprite.h"
#include "tests/app/metasprites/meta_sprite_fixture.h"

#include <QPainter>

namespace {

// Tests act on the strips with mouse, key and drag events, then read the outcome back as the
// selection, the Entries() text, the notices, messages and dialogs logged, or grabbed pixels.
// Setup goes through MakeAnimation and Select, which reach the bank and the strips directly, so
// that afterwards the history holds just the edits under test. Many tables run on one bank and one
// history: rows may build on the state left by the row before, so their order matters and a new
// row belongs at the end unless the later expectations are worked out again.
class MetaSpriteStripTest : public MetaSpriteFixture
{
protected:
    CMetaSpriteStripView& Sprites() const { return Strip(CMainViewMetaSprites::kSpritesStrip); }
    CMetaSpriteStripView& Frames() const { return Strip(CMainViewMetaSprites::kFramesStrip); }
    CMetaSpriteStripView& Animation() const { return Strip(CMainViewMetaSprites::kAnimationStrip); }

    // An animation named name, current, holding the bank's frames by index.
    void MakeAnimation(const char* name, std::vector<int32_t> frames)
    {
        // A failing ASSERT in a void helper leaves only the helper; the test itself goes on with
        // the failure recorded.
        ASSERT_NE(nullptr, NewAnimation(name));
        for (int32_t frame : frames) {
            auto* entry = new CAnimationEntry;
            entry->SetFrame(bank->GetFrame(frame));
            // Position -1 appends, so the entries end up in the order of frames: {2, 0} reads "f2
            // f0".
            ASSERT_TRUE(bank->GetCurrentAnimation()->Insert(entry, 1, -1));
        }
        // The entries went into the animation behind the strip's back, so its cell count and
        // scroll range have to be worked out again before a test clicks on it.
        Animation().UpdateExtent();
        Deliver();
        // Creating the animation must not be what a test's Undo() takes back, and CanUndo() has to
        // start out false for the tests that expect a gesture to record nothing.
        GetWorkspaceHistory().Reset();
    }
    void Select(CMetaSpriteStripView& strip, std::vector<int32_t> cells)
    {
        // SelectCell adds to what is selected, so the old selection goes first. SelectCell also
        // has to accept each cell, which catches a wrong number in a table.
        strip.ClearSelection();
        for (int32_t cell : cells) ASSERT_TRUE(strip.SelectCell(cell));
    }
    // One call has to take back one command. A gesture that touches several entries therefore
    // passes only if it was recorded as a single step.
    void Undo() { ASSERT_EQ(1, GetWorkspaceHistory().Undo()); }
    void Redo() { ASSERT_EQ(1, GetWorkspaceHistory().Redo()); }
};

TEST_F(MetaSpriteStripTest, CellsAreAsWideAsTheStripIsHigh)
{
    ImportHeroes();
    // Widget size minus viewport size is what the frame and scroll bar take up; adding 300 by 40
    // to that gives a viewport of just that size, on which the numbers below depend.
    Sprites().resize(Sprites().size() - Sprites().viewport()->size() + QSize(300, 40));
    ASSERT_EQ(QSize(300, 40), Sprites().viewport()->size());
    // Three cells of 40 pixels plus a 2 pixel separator need only 126, so the minimum applies: 300
    // + 40 = 340.
    EXPECT_EQ(QSize(340, 40), Sprites().ScrollSize()); // at least one cell more than the client area
    // Seven more make ten sprites, and 10 * 42 = 420 is now past the minimum. The bar's maximum is
    // what does not fit: 420 - 300 = 120.
    for (int i = 0; i < 7; ++i) bank->InsertSprite(new CSprite("more.png", "more_" + std::to_string(i)), 1, -1);
    Sprites().UpdateExtent();
    EXPECT_EQ(QSize(420, 40), Sprites().ScrollSize());
    EXPECT_EQ(120, Sprites().horizontalScrollBar()->maximum());

    struct Case
    {
        QPoint at;
        int32_t cell;
    };
    // The two separator columns count to the cell on their left, so x 40 and 41 are still cell 0
    // and 42 starts cell 1; 299 / 42 gives 7. A y outside 0 to 39 hits no cell.
    const Case cases[] = {{{0, 0}, 0}, {{39, 39}, 0}, {{40, 10}, 0}, {{41, 10}, 0}, {{42, 10}, 1},
                          {{299, 5}, 7}, {{10, -1}, -1}, {{10, 40}, -1}};
    for (const Case& c : cases) EXPECT_EQ(c.cell, Sprites().CellAt(c.at)) << c.at.x() << "," << c.at.y();
    // 84 is two cells of 42, so the viewport's left edge now lies on the start of cell 2.
    Sprites().horizontalScrollBar()->setValue(84);
    EXPECT_EQ(2, Sprites().CellAt({0, 0}));

    // The animation strip: no cells without an animation, its entries and one empty cell with one.
    EXPECT_EQ(0, Animation().CellCount());
    MakeAnimation("Walk", {0, 1});
    EXPECT_EQ(3, Animation().CellCount());
    EXPECT_EQ(2, Animation().ItemCount());
}

TEST_F(MetaSpriteStripTest, ClicksSelectWithShiftAndCtrl)
{
    ImportHeroes();
    // With the three imported this makes eight sprites, cells 0 to 7; the clicks on 9 and 12 below
    // fall on empty cells.
    for (int i = 0; i < 5; ++i) bank->InsertSprite(new CSprite("more.png", "more_" + std::to_string(i)), 1, -1);
    Sprites().UpdateExtent();
    struct Press
    {
        int32_t cell;
        Qt::KeyboardModifiers modifiers;
    };
    struct Case
    {
        const char* what;
        std::vector<Press> clicks;
        std::vector<int32_t> selection;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    // Ctrl toggles one cell. Shift replaces the selection by a range: with {1}, Shift 3 gives 1 to
    // 3; with {5, 7}, Shift 2 runs from 2 up to 5 and 7 drops out. With nothing selected, Shift
    // acts as a plain click.
    const Case cases[] = {
        {"4, Ctrl 1, Ctrl 4", {{4, none}, {1, ctrl}, {4, ctrl}}, {1}},
        {"then Shift 3", {{4, none}, {1, ctrl}, {4, ctrl}, {3, shift}}, {1, 2, 3}},
        {"Shift towards a lower cell", {{5, none}, {7, ctrl}, {2, shift}}, {2, 3, 4, 5}},
        {"Shift without a selection", {{6, shift}}, {6}},
        {"a plain click replaces", {{1, none}, {2, ctrl}, {6, none}}, {6}},
        {"a click on a selected cell keeps it down to that cell", {{1, none}, {3, ctrl}, {3, none}}, {3}},
        {"cells past the sprites are not selected", {{2, none}, {9, ctrl}}, {2}},
        {"a plain click past the sprites keeps the selection", {{2, none}, {12, none}}, {2}},
    };
    for (const Case& c : cases) {
        Sprites().ClearSelection();
        for (const Press& click : c.clicks) Click(Sprites(), click.cell, click.modifiers);
        EXPECT_EQ(c.selection, Sprites().Selection()) << c.what;
    }
    // A press on a selected cell keeps the whole selection until the button comes up.
    Select(Sprites(), {1, 2});
    // Press and release are sent apart because the selection may shrink only on release. If the
    // press already reduced it, a drag starting on one of several selected cells could not carry
    // them all.
    Mouse(Sprites(), QEvent::MouseButtonPress, CellCentre(Sprites(), 2), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(std::vector<int32_t>({1, 2}), Sprites().Selection());
    Mouse(Sprites(), QEvent::MouseButtonRelease, CellCentre(Sprites(), 2), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(std::vector<int32_t>({2}), Sprites().Selection());
}

TEST_F(MetaSpriteStripTest, ThePressedEntryBecomesTheCursorAndIsShown)
{
    ImportHeroes();
    MakeAnimation("Walk", {0, 1, 2});
    CMetaSpriteNoticeLog log;
    // The filter sits on the animation view, the receiver, so the log shows what the strip's click
    // really sent there. It is installed after MakeAnimation so that the setup's own notices stay
    // out.
    page->GetPane(CMainViewMetaSprites::kAnimationView)->installEventFilter(&log);
    struct Case
    {
        int32_t cell;
        int32_t cursor;
        std::vector<CMetaSpriteNoticeLog::Notice> notices;
    };
    // Three entries give cells 0 to 3. The last row expects cursor 3 because the row before left
    // it there: a click beyond the cells neither moves it nor sends a notice.
    const Case cases[] = {
        {2, 2, {{WM_SPRITE_SELECT_ENTRY, 2}}},
        {3, 3, {{WM_SPRITE_SELECT_ENTRY, 3}}}, // the empty cell
        {9, 3, {}},                            // beyond the cells
    };
    for (const Case& c : cases) {
        log.notices.clear();
        Click(Animation(), c.cell);
        // The notice is posted, not sent, so the log is still empty until the queue is delivered.
        Deliver();
        EXPECT_EQ(c.cursor, Animation().GetCursor()) << c.cell;
        EXPECT_EQ(c.notices, log.notices) << c.cell;
    }
    // The way back: a notice posted to all panes moves the animation strip's cursor without a
    // click.
    page->PostToPanes(WM_SPRITE_SELECT_ENTRY, 1);
    Deliver();
    EXPECT_EQ(1, Animation().GetCursor());
    EXPECT_EQ(0, Frames().GetCursor()) << "only the animation strip follows the shown entry";
}

TEST_F(MetaSpriteStripTest, StripsPaintCellsSeparatorsSelectionAndCursor)
{
    ImportHeroes();
    MakeAnimation("Walk", {2});
    // One frame is selected so that the inverted painting is compared too, next to cells that are
    // not inverted.
    Frames().SelectCell(1);
    Click(Animation(), 1); // the cursor on the empty cell
    for (CMetaSpriteStripView* strip : {&Sprites(), &Frames(), &Animation()}) {
        SCOPED_TRACE(strip->GetMode());
        // QImage's comparison takes images of different formats as unequal, so both the grab and
        // the expected pictures are in RGB32.
        const QImage shown = strip->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int h = strip->CellHeight();
        ASSERT_GT(h, 8);
        // The positions below count one image pixel for each widget pixel; a scaled grab would
        // fail here rather than in every comparison.
        ASSERT_EQ(h, shown.height());
        // Each picture, scaled into its cell from the top-left corner; selected cells inverted.
        for (int32_t cell = 0; cell < strip->ItemCount(); ++cell) {
            // The modes 0, 1 and 2 are the sprites, frames and animation strips. The animation
            // holds the single entry made from frame 2, so its picture does not depend on cell.
            const CPictureBitmap* picture = strip->GetMode() == 0 ? bank->GetSprite(cell)
                                          : strip->GetMode() == 1 ? bank->GetFrame(cell)->GetPicture()
                                                                  : bank->GetFrame(2)->GetPicture();
            QImage expected(h, h, QImage::Format_RGB32);
            expected.fill(Qt::black);
            {
                // The inner block ends the painter before the image is inverted or compared.
                QPainter painter(&expected);
                // The longer side fills the cell and the rest stays black: with h 60, a 30 by 20
                // picture is scaled by 2 to 60 by 40. Without the cast, the integer division would
                // give 0 for a picture larger than the cell.
                picture->stretchDraw(painter, 0, 0, double(h) / std::max(picture->width, picture->height),
                                     CPictureBitmap::SRCCOPY);
            }
            if (strip->GetMode() == 1 && cell == 1) expected.invertPixels();
            // The animation strip's cursor is not on cell 0, so the whole square is the picture.
            EXPECT_EQ(expected, shown.copy(cell * (h + 2), 0, h, h)) << "cell " << cell;
            // Cells start h + 2 pixels apart; columns h and h + 1 after each are the white
            // separator.
            EXPECT_EQ(QColor(Qt::white), shown.pixelColor(cell * (h + 2) + h, h / 2));
            if (strip->GetMode() != 2) { // there the cursor's outer frame covers it
                EXPECT_EQ(QColor(Qt::white), shown.pixelColor(cell * (h + 2) + h + 1, h / 2));
            }
        }
        // Then empty cells in the strip's colour with a black border, up to the right edge.
        const int32_t empty = strip->ItemCount() + (strip->GetMode() == 2 ? 1 : 0);
        const int x = empty * (h + 2);
        EXPECT_EQ(strip->PaneColour(), shown.pixelColor(x + h / 2, h / 2));
        EXPECT_EQ(QColor(Qt::black), shown.pixelColor(x, h / 2));
        EXPECT_EQ(QColor(Qt::black), shown.pixelColor(x + h - 1, 0));
        EXPECT_EQ(QColor(Qt::white), shown.pixelColor(x + h, h - 1));
    }
    // The cursor: four green frames around the empty cell, from one pixel outside inwards.
    const QImage shown = Animation().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int h = Animation().CellHeight();
    const int x = h + 2;
    const int greens[] = {191, 223, 255, 191};
    // The columns x - 1 to x + 2 read 191, 223, 255, 191. Column x - 1 is the second separator
    // column of cell 0, which is why the loop above left it out for this strip.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(QColor(0, greens[i], 0), shown.pixelColor(x - 1 + i, h / 2)) << i;
    // The frames are nested, so the same colours come back on the other sides: the cell's last
    // column belongs to the second frame and row 1 to the third. The centre stays in the strip's
    // colour.
    EXPECT_EQ(QColor(0, 223, 0), shown.pixelColor(x + h - 1, h / 2));
    EXPECT_EQ(QColor(0, 255, 0), shown.pixelColor(x + h / 2, 1));
    EXPECT_EQ(Animation().PaneColour(), shown.pixelColor(x + h / 2, h / 2));
}

TEST_F(MetaSpriteStripTest, FramesDroppedOnTheAnimationAreInsertedAtTheCursor)
{
    ImportHeroes();
    struct Case
    {
        const char* what;
        std::vector<int32_t> entries; // frames of the animation before the drop
        std::vector<int32_t> selected; // on the frames strip, in this order
        int32_t target;                // cell of the animation strip
        std::string after;
    };
    // Frames go in by cell number, not in the order they were clicked: 2 then 0 dropped at cursor
    // 1 of "f1 f1" puts f0 f2 between the two. In the last row the animation has cells 0 and 1, so
    // a drop on 6 goes to the end.
    const Case cases[] = {
        {"frames 2 and 0 at cursor 1", {1, 1}, {2, 0}, 1, "f1 f0 f2 f1"},
        {"on the empty cell", {0}, {1}, 1, "f0 f1"},
        {"at the start", {0, 1}, {2}, 0, "f2 f0 f1"},
        {"into an empty animation", {}, {0, 1, 2}, 0, "f0 f1 f2"},
        {"beyond the cells appends", {2}, {0}, 6, "f2 f0"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row works on a new animation of its own name, which becomes the current one, with
        // the history emptied by MakeAnimation.
        MakeAnimation(("Walk" + std::to_string(n++)).c_str(), c.entries);
        const std::string before = Entries();
        Frames().ClearSelection();
        // The first click is plain and starts the selection; the Ctrl clicks add to it. The drag
        // then starts on that first cell, which is selected, so it carries them all.
        Click(Frames(), c.selected.front());
        for (size_t i = 1; i < c.selected.size(); ++i) Click(Frames(), c.selected[i], Qt::ControlModifier);
        messages.Clear();
        Drag(Frames(), c.selected.front(), Animation(), c.target);
        // Both logs grow with each drag, so they are emptied after the check, or the next row
        // would find two entries.
        EXPECT_EQ(std::vector<int32_t>({CMetaSpriteStripView::kFrames}), dragsStarted);
        EXPECT_EQ(std::vector<Qt::DropAction>({Qt::CopyAction}), enterFeedback);
        dragsStarted.clear();
        enterFeedback.clear();
        EXPECT_EQ(c.after, Entries());
        EXPECT_TRUE(messages.Messages().empty());
        // Nothing here calls UpdateExtent: the drop itself has to bring the strip up to date, with
        // one cell for each entry plus the empty one.
        EXPECT_EQ(bank->GetCurrentAnimation()->GetEntryCount() + 1, Animation().CellCount());
        Undo();
        EXPECT_EQ(before, Entries());
        Redo();
        EXPECT_EQ(c.after, Entries());
    }
}

TEST_F(MetaSpriteStripTest, DropsTheStripsDoNotTakeChangeNothing)
{
    ImportHeroes();
    struct Case
    {
        const char* what;
        Pane from;
        Pane to;
        bool entered;          // the target gives feedback
        const char* newAnimationAnswer; // the new-animation dialog: a name, "" to cancel, null: not shown
        std::string after;
        std::vector<std::string> messages;
    };
    const char* cantDrop = "ERROR : Can't drop content !";
    // A drop can be turned down in two places: on entering, with no feedback and no message, or at
    // the drop, after feedback and with the error message. There must be no animation until the
    // last row, which creates "Jump", so that row has to stay last.
    const Case cases[] = {
        {"sprites on the animation", CMainViewMetaSprites::kSpritesStrip, CMainViewMetaSprites::kAnimationStrip, false, nullptr, "(none)", {}},
        {"frames on the frames", CMainViewMetaSprites::kFramesStrip, CMainViewMetaSprites::kFramesStrip, false, nullptr, "(none)", {}},
        {"frames on the sprites", CMainViewMetaSprites::kFramesStrip, CMainViewMetaSprites::kSpritesStrip, false, nullptr, "(none)", {}},
        {"sprites on the frames", CMainViewMetaSprites::kSpritesStrip, CMainViewMetaSprites::kFramesStrip, true, nullptr, "(none)", {cantDrop}},
        {"frames with no animation, cancelled", CMainViewMetaSprites::kFramesStrip, CMainViewMetaSprites::kAnimationStrip, true, "", "(none)", {cantDrop}},
        {"frames with no animation, named", CMainViewMetaSprites::kFramesStrip, CMainViewMetaSprites::kAnimationStrip, true, "Jump", "f1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.Clear();
        dialogTitles.clear();
        // The answer is queued before the drag because the dialog opens while the drop is being
        // handled. Null is tested first, as it means that no dialog may appear, while "" means one
        // that is cancelled.
        if (c.newAnimationAnswer) {
            if (*c.newAnimationAnswer) {
                AnswerName(c.newAnimationAnswer);
            } else {
                AnswerCancel();
            }
        }
        Select(Strip(c.from), {1});
        Drag(Strip(c.from), 1, Strip(c.to), 0);
        EXPECT_EQ(c.entered ? 1u : 0u, enterFeedback.size());
        enterFeedback.clear();
        EXPECT_EQ(c.after, Entries());
        EXPECT_EQ(c.messages, MessageTexts());
        EXPECT_EQ(c.newAnimationAnswer ? 1u : 0u, dialogTitles.size());
        EXPECT_EQ(3, bank->GetFrameCount());
    }
    EXPECT_EQ("Jump", bank->GetCurrentAnimation()->GetName());
    EXPECT_TRUE(GetWorkspaceHistory().CanUndo()) << "the drop into the new animation is undoable";
}

TEST_F(MetaSpriteStripTest, EntriesDraggedInsideTheAnimationMove)
{
    ImportHeroes();
    struct Case
    {
        const char* what;
        std::vector<int32_t> selected;
        int32_t target;
        std::string after;
        bool undoable;
    };
    // The target counts cells before the move. Taking 0 and 1 out of "f0 f1 f2 f1" leaves "f2 f1",
    // and onto cell 4 they land behind it: "f2 f1 f0 f1". Cells 1 and 3 moved to 0 keep their
    // order. Cells 2 and 3 dropped on 2 leave the order as it was, so no command is recorded.
    const Case cases[] = {
        {"0 and 1 onto the empty cell", {0, 1}, 4, "f2 f1 f0 f1", true},
        {"3 to the start", {3}, 0, "f1 f0 f1 f2", true},
        {"1 and 3 back to 0", {1, 3}, 0, "f1 f1 f0 f2", true},
        {"onto its own first cell", {2, 3}, 2, "f0 f1 f2 f1", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The history starts empty in each row, so CanUndo() tells whether this very drag recorded
        // a command.
        MakeAnimation(("Move" + std::to_string(n++)).c_str(), {0, 1, 2, 1});
        Select(Animation(), c.selected);
        Drag(Animation(), c.selected.front(), Animation(), c.target);
        EXPECT_EQ(std::vector<Qt::DropAction>({Qt::MoveAction}), enterFeedback);
        enterFeedback.clear();
        EXPECT_EQ(c.after, Entries());
        // A selection is a list of cell numbers, which after a move would stand for other entries.
        EXPECT_TRUE(Animation().Selection().empty());
        EXPECT_TRUE(messages.Messages().empty());
        EXPECT_EQ(c.undoable, bool(GetWorkspaceHistory().CanUndo()));
        if (!c.undoable) continue;
        Undo();
        EXPECT_EQ("f0 f1 f2 f1", Entries());
        Redo();
        EXPECT_EQ(c.after, Entries());
    }
}

TEST_F(MetaSpriteStripTest, DeleteRemovesSelectedEntriesOnlyFromTheAnimation)
{
    ImportHeroes();
    MakeAnimation("Walk", {0, 1, 2, 1});
    struct Case
    {
        Pane strip;
        std::vector<int32_t> selected;
        std::string after;
    };
    // The rows build on each other: removing cells 1 and 3 leaves "f0 f2", and cell 0 of that is
    // then f0. Nothing selected means nothing removed.
    const Case cases[] = {
        {CMainViewMetaSprites::kSpritesStrip, {0, 1}, "f0 f1 f2 f1"},
        {CMainViewMetaSprites::kFramesStrip, {2}, "f0 f1 f2 f1"},
        {CMainViewMetaSprites::kAnimationStrip, {}, "f0 f1 f2 f1"},
        {CMainViewMetaSprites::kAnimationStrip, {1, 3}, "f0 f2"},
        {CMainViewMetaSprites::kAnimationStrip, {0}, "f2"},
    };
    for (const Case& c : cases) {
        Select(Strip(c.strip), c.selected);
        QTest::keyClick(&Strip(c.strip), Qt::Key_Delete);
        EXPECT_EQ(c.after, Entries()) << c.after;
        EXPECT_TRUE(messages.Messages().empty());
        // The strip that deletes ends with no selection; the others ignore the key and keep
        // theirs.
        EXPECT_EQ(c.strip == CMainViewMetaSprites::kAnimationStrip ? std::vector<int32_t>() : c.selected,
                  Strip(c.strip).Selection());
    }
    EXPECT_EQ(3, bank->GetSpriteCount());
    EXPECT_EQ(3, bank->GetFrameCount());
    // Each of the two deletions is one command, even the one that removed two entries, so two
    // undos lead back to the start.
    Undo();
    EXPECT_EQ("f0 f2", Entries());
    Undo();
    EXPECT_EQ("f0 f1 f2 f1", Entries());
    Redo();
    Redo();
    EXPECT_EQ("f2", Entries());
}

TEST_F(MetaSpriteStripTest, SetSpeedIsInsertedFromThePopupAndEditedByADoubleClick)
{
    ImportHeroes();
    // Without an animation the popup first asks for one; cancelling inserts nothing.
    AnswerCancel();
    RightClick(Animation(), 0, "Insert <SetSpeed> command...");
    EXPECT_EQ(std::vector<std::vector<std::string>>({{"Insert <SetSpeed> command..."}}), popups);
    EXPECT_EQ(std::vector<std::string>({"Create new sprite animation"}), dialogTitles);
    EXPECT_EQ(0, bank->GetAnimationCount());

    MakeAnimation("Walk", {0, 1});
    struct Case
    {
        int32_t cell;
        const char* choice;
        std::string after;
    };
    // The command goes in before the clicked cell: at 1 between f0 and f1, then at 3, by now the
    // empty cell, at the end. The rows share one animation, and the dismissed popup leaves the
    // entries alone.
    const Case cases[] = {
        {1, "Insert <SetSpeed> command...", "f0 speed100 f1"},
        {3, "Insert <SetSpeed> command...", "f0 speed100 f1 speed100"},
        {0, nullptr, "f0 speed100 f1 speed100"}, // the popup dismissed
    };
    for (const Case& c : cases) {
        RightClick(Animation(), c.cell, c.choice);
        // The right click moves the cursor before a choice is made, so it is on the cell even when
        // the popup is dismissed.
        EXPECT_EQ(c.cell, Animation().GetCursor());
        EXPECT_EQ(c.after, Entries());
    }
    Undo();
    EXPECT_EQ("f0 speed100 f1", Entries());
    Redo();
    EXPECT_EQ("f0 speed100 f1 speed100", Entries());

    // A double click on a <SetSpeed> asks for its speed; on a frame it does nothing. The new speed
    // is saved with the workspace, so it marks it modified.
    speeds.answers = {250};
    bool modified = false;
    // The history keeps a pointer to this local variable, so it has to be taken away again before
    // the test ends.
    GetWorkspaceHistory().SetModifiedFlag(&modified);
    for (int32_t cell : {0, 1}) {
        const QPoint at = CellCentre(Animation(), cell);
        // These are the four events Qt sends for a real double click; the press and release before
        // it also run the strip's selection code.
        Mouse(Animation(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        Mouse(Animation(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        Mouse(Animation(), QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        Mouse(Animation(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    // The dialog came up once and offered the entry's present speed.
    EXPECT_EQ(std::vector<uint16_t>({100}), speeds.shown);
    EXPECT_EQ("f0 speed250 f1 speed100", Entries());
    EXPECT_TRUE(modified);
    GetWorkspaceHistory().SetModifiedFlag(nullptr);
    // The new speed is an undoable command; the same speed again is none.
    EXPECT_EQ(GetWorkspaceHistory().CursorCommand()->GetName(), "MetaSpriteEditor : Set Speed");
    Undo();
    EXPECT_EQ("f0 speed100 f1 speed100", Entries());
    Redo();
    EXPECT_EQ("f0 speed250 f1 speed100", Entries());
    // The entry already has speed 250, so accepting 250 again must leave the number of commands as
    // it is.
    const int32_t commands = GetWorkspaceHistory().Count();
    speeds.answers = {250};
    Mouse(Animation(), QEvent::MouseButtonDblClick, CellCentre(Animation(), 1), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(GetWorkspaceHistory().Count(), commands);

    // The cell shows the command as the command draws itself.
    const QImage shown = Animation().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int h = Animation().CellHeight();
    QImage expected(h, h, QImage::Format_RGB32);
    expected.fill(Qt::black);
    {
        QPainter painter(&expected);
        // Cell 3 is the second <SetSpeed>, still at 100.
        bank->GetCurrentAnimation()->Get(3)->GetCommandFrame()->Draw(painter, 0, 0, h, h);
    }
    EXPECT_EQ(expected, shown.copy(3 * (h + 2), 0, h, h));
}

// The animation strip's cursor always marks the entry the animation view shows: after a click,
// a change of animation, a drop of frames, a move of entries and an insertion that sends the view
// back to the first entry.
TEST_F(MetaSpriteStripTest, TheCursorMarksTheEntryTheViewShows)
{
    ImportHeroes();
    auto& view = *static_cast<CMetaSpriteAnimationView*>(page->GetPane(CMainViewMetaSprites::kAnimationView));
    struct Case
    {
        const char* what;
        std::function<void()> gesture;
        int32_t entry;
    };
    // Each gesture starts from what the one before left. "Run" is f0 f1 f2; the drop at 2 makes it
    // f0 f1 f1 f2; moving entry 3 to 0 gives f2 f0 f1 f1; the <SetSpeed> then goes in at 1, and
    // the view falls back to entry 0.
    const Case cases[] = {
        {"a click on an entry", [&] { Click(Animation(), 2); }, 2},
        {"another animation", [&] { MakeAnimation("Run", {0, 1, 2}); }, 0},
        {"frames dropped at cell 2",
         [&] {
             Select(Frames(), {1});
             Drag(Frames(), 1, Animation(), 2);
         },
         2},
        {"entries moved to cell 0",
         [&] {
             Select(Animation(), {3});
             Drag(Animation(), 3, Animation(), 0);
         },
         0},
        {"a <SetSpeed> inserted where the view is, which shows no frame then",
         [&] {
             Click(Animation(), 1);
             // The view has to reach entry 1 first; otherwise the insertion would not happen where
             // the view is.
             Deliver();
             RightClick(Animation(), 1, "Insert <SetSpeed> command...");
         },
         0},
    };
    // The lambdas above run only in the loop, so "Walk" exists by the time the first one clicks.
    MakeAnimation("Walk", {0, 1, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.gesture();
        Deliver();
        Deliver(); // what the panes posted while they handled the notices
        // Both sides are held to the same number, so it shows which of them went astray when they
        // differ.
        EXPECT_EQ(view.GetCurrentEntry(), c.entry);
        EXPECT_EQ(Animation().GetCursor(), c.entry);
    }
}

} // namespace
