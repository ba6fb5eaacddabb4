// The Maps page widget headless: its panes, their placement, the splitters, the wheel, the notices
// and its dialogs as the user meets them.
#include "app/maps/canvas_size_dialog.h"
#include "app/maps/layer_or_map_dialog.h"
#include "app/maps/layer_size_dialog.h"
#include "app/maps/layers_view.h"
#include "app/maps/main_view_map.h"
#include "app/maps/map_notice_event.h"
#include "app/maps/new_layer_dialog.h"
#include "app/maps/new_map_dialog.h"
#include "foundation/recording_message_service.h"
#include "foundation/string_buf.h"
#include "history/workspace_history.h"
#include "tests/app/maps/answering_map_page.h"
#include "tests/app/maps/map_editor_state.h"
#include "mapeditor/layer_snapshot_history.h"
#include "mapeditor/map_brush.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_selection.h"
#include "mapeditor/tile_map_registry.h"
#include "mapeditor/tile_set_registry.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A page whose dialogs the test answers and whose zoom steps it sees.
class CTestMapPage : public CAnsweringMapPage
{
public:
    // One entry per zoom step, in order: the canvas concerned and true for zooming in.
    std::vector<std::pair<Pane, bool>> zooms;

protected:
    // Takes the place of the page's own zooming, so the wheel test sees which canvas is chosen and
    // in which direction without any canvas being scaled.
    void ZoomCanvas(Pane canvas, bool zoomIn) override { zooms.emplace_back(canvas, zoomIn); }
};

// Types into edits by id, then presses OK; true when the dialog closed with OK.
CTestMapPage::Answer Type(std::vector<std::pair<int, QString>> fields)
{
    // The fields are moved into the closure because the answer runs later, when the page opens the
    // dialog, long after Type() has returned. An empty list just presses OK and accepts what the
    // dialog proposes.
    return [fields = std::move(fields)](QDialog& dialog) {
        for (const auto& [id, text] : fields) {
            QLineEdit* edit = FindControl<QLineEdit>(dialog, id);
            // A missing field gives up before OK is pressed, so the wrong dialog is not closed as
            // if it had been answered.
            if (!edit) return false;
            edit->setText(text);
        }
        FindControl<QPushButton>(dialog, 1)->click();
        // False also when the dialog refused the values. It is then still open, and an answer may
        // call Type() on it again with corrected ones.
        return dialog.result() == QDialog::Accepted;
    };
}

// Checks a button by id, then presses OK.
CTestMapPage::Answer Pick(int id)
{
    return [id](QDialog& dialog) {
        // The common button base class lets the same helper check radio buttons and push buttons
        // alike.
        QAbstractButton* button = FindControl<QAbstractButton>(dialog, id);
        if (!button) return false;
        button->setChecked(true);
        FindControl<QPushButton>(dialog, 1)->click();
        return dialog.result() == QDialog::Accepted;
    };
}

// Remembers which widget received which map notice, in delivery order. Only named windows are
// followed: the panes and the test's own; the unnamed parts Qt builds a pane from (a tree's
// viewport, scroll bars and header) receive the notices too, and are left out here.
class CNoticeRecorder : public QObject
{
public:
    struct Delivery
    {
        QString receiver;
        int32_t message;
        int32_t wParam;
        std::string oldName;
        std::string newName;
        // Compares every field, which lets a test compare whole lists of deliveries, order
        // included, in one expectation.
        bool operator==(const Delivery&) const = default;
    };
    std::vector<Delivery> deliveries;
    // Called during delivery, just after the notice is recorded and before its receiver handles
    // it, so a test can change the widget tree in the middle of a round.
    std::function<void(QObject*, int32_t)> onNotice;

    void Watch(QWidget* root)
    {
        // Covers the widgets below root that exist at this moment, at any depth, but not root
        // itself. Widgets created later are not followed, so Watch() has to come after the tree is
        // complete.
        for (QWidget* widget : root->findChildren<QWidget*>()) widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // MessageOf() yields 0 for other events, which then pass straight through. The cast to
        // CMapNoticeEvent further down is valid only after this check.
        if (int32_t message = CMapNoticeEvent::MessageOf(event)) {
            const QString name = watched->objectName();
            if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) return false;
            auto* notice = static_cast<CMapNoticeEvent*>(event);
            Delivery delivery{watched->objectName(), message, notice->WParam(), {}, {}};
            // Only the name-change notices carry names: entry 0 is the old one, entry 1 the new
            // one. For the others both strings stay empty, which is also what the expected lists
            // hold by default.
            if (notice->Names()) {
                delivery.oldName = notice->Names()[0].Text();
                delivery.newName = notice->Names()[1].Text();
            }
            deliveries.push_back(delivery);
            if (onNotice) onNotice(watched, message);
        }
        // The filter only watches: false lets the event go on to its receiver, so the panes react
        // as they would without the recorder.
        return false;
    }
};

class MapPageWidgetTest : public ::testing::Test
{
protected:
    // Layers, maps and the undo history are global, so they are emptied before the page is built
    // and reads them. The page is shown and its queued events are delivered at the end, so nothing
    // left over from its creation turns up among a test's own events.
    void SetUp() override
    {
        EmptyMapEditorState();
        GetWorkspaceHistory().RemoveAll();
        page = std::make_unique<CTestMapPage>();
        page->resize(1000, 600);
        page->show();
        QCoreApplication::sendPostedEvents();
    }
    void TearDown() override
    {
        GetWorkspaceHistory().RemoveAll();
        // The page goes before the editor state is emptied, so no pane is still up when the layers
        // and maps it lists disappear. Events still queued are delivered in between.
        page.reset();
        QCoreApplication::sendPostedEvents();
        EmptyMapEditorState();
    }

    void SendMouse(QWidget* target, QEvent::Type type, int pageX, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        // The position is given in page coordinates and converted for the target at the moment of
        // sending. A splitter moves while it is dragged, so a local position worked out beforehand
        // would be wrong after the first move. Any height on the bar will do; 10 is used
        // throughout.
        const QPoint global = page->mapToGlobal(QPoint(pageX, 10));
        QMouseEvent event(type, QPointF(target->mapFromGlobal(global)), QPointF(global), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    }
    bool SendWheel(QWidget* target, QPoint pagePoint, int delta)
    {
        const QPoint global = page->mapToGlobal(pagePoint);
        // Only the vertical angle is filled in, where 120 is one notch of an ordinary wheel and
        // positive means away from the user. The global position matters as much as the target,
        // since the page can be sent the event on behalf of a pane under the pointer.
        QWheelEvent event(QPointF(target->mapFromGlobal(global)), QPointF(global), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &event);
        return event.isAccepted();
    }

    CRecordingMessageService messages;
    CScopedMessageService scopedMessages{&messages};
    // Declared last and so destroyed first, while the message recorder is still in place.
    std::unique_ptr<CTestMapPage> page;
};

// ---------------------------------------------------------------------------------------------
// Panes and placement

TEST_F(MapPageWidgetTest, ThePanesAreCreatedInOrderWithTheirNamesAndIds)
{
    struct Pane
    {
        const char* name;
        int id;
    };
    // Listed in the order of creation, which must also be the order of CMainViewMap::Pane, because
    // the loop casts its index to that enum. The two splitters share a name, so only the ids tell
    // which is which.
    const Pane expected[] = {
        {"HMapSplitterView", 0x11114567},   {"HMapSplitterView", 0x11115678},  {"CurrentTilesView", 0x1111235A},
        {"LayersView", 0x1111BBFE},         {"CurrentMapTreeView", 0x11113268}, {"AvailableMapsView", 0x11114458},
        {"AvailableLayersView", 0x1111ADCC}, {"AvailableTilesTreeView", 0x111189AB},
    };
    EXPECT_EQ("MapsMainView", page->objectName());
    QList<QWidget*> children = page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Fatal, since the loop below indexes the children by the table's size.
    ASSERT_EQ(std::size(expected), size_t(children.size()));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].name, children[int(i)]->objectName());
        EXPECT_EQ(expected[i].id, children[int(i)]->property("controlId").toInt());
        EXPECT_TRUE(children[int(i)]->isVisible());
        EXPECT_EQ(children[int(i)], page->GetPane(CMainViewMap::Pane(i)));
    }
}

TEST_F(MapPageWidgetTest, PanesArePlacedInPercentOfTheClientArea)
{
    using P = CMainViewMap;
    struct Case
    {
        QSize client;
        std::vector<std::pair<P::Pane, QRect>> panes;
    };
    // The bars start at 17.5 and 55 percent and are 1 percent wide. At width 333 the left bar
    // begins at 58.275, cut to 58, and ends at 61.605, cut to 61, so it is 3 wide and the tiles
    // view starts at 61. At height 101 the quarters fall at 25, 50 and 75, which leaves 26 for the
    // lowest tree.
    const Case cases[] = {
        {QSize(1000, 600),
         {{P::kLeftSplitter, QRect(175, 0, 10, 600)},
          {P::kRightSplitter, QRect(550, 0, 10, 600)},
          {P::kCurrentMapTreeView, QRect(0, 0, 175, 150)},
          {P::kAvailableLayersView, QRect(0, 150, 175, 150)},
          {P::kAvailableMapsView, QRect(0, 300, 175, 150)},
          {P::kAvailableTilesTreeView, QRect(0, 450, 175, 150)},
          {P::kCurrentTilesView, QRect(185, 0, 365, 600)},
          {P::kLayersView, QRect(560, 0, 440, 600)}}},
        // Every edge is truncated on its own, so widths and heights absorb the rounding.
        {QSize(333, 101),
         {{P::kLeftSplitter, QRect(58, 0, 3, 101)},
          {P::kRightSplitter, QRect(183, 0, 3, 101)},
          {P::kCurrentMapTreeView, QRect(0, 0, 58, 25)},
          {P::kAvailableLayersView, QRect(0, 25, 58, 25)},
          {P::kAvailableMapsView, QRect(0, 50, 58, 25)},
          {P::kAvailableTilesTreeView, QRect(0, 75, 58, 26)},
          {P::kCurrentTilesView, QRect(61, 0, 122, 101)},
          {P::kLayersView, QRect(186, 0, 147, 101)}}},
        {QSize(0, 0),
         {{P::kLeftSplitter, QRect(0, 0, 0, 0)}, {P::kLayersView, QRect(0, 0, 0, 0)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.client.width());
        page->resize(c.client);
        // Delivers whatever resizing has queued before the geometry is read.
        QCoreApplication::sendPostedEvents();
        for (const auto& [pane, rect] : c.panes) EXPECT_EQ(rect, page->GetPane(pane)->geometry()) << pane;
    }
}

TEST_F(MapPageWidgetTest, DraggingASplitterStopsAtItsLimits)
{
    struct Case
    {
        CMainViewMap::Pane bar;
        int x;
        float left;
        float right;
    };
    // The bar is centred on the mouse: x 300 of 1000 is 30 percent, less half the bar's 1 percent
    // gives 29.5. The left bar stays between 0 and the right bar's 55 less 1, so x 900 ends at 54.
    // The right bar stays between the left bar's 17.5 plus 1 and 99, so x 100 ends at 18.5 and x
    // 1000 at 99.
    const Case cases[] = {
        {CMainViewMap::kLeftSplitter, 0, 0.0f, 55.0f},
        {CMainViewMap::kLeftSplitter, 900, 54.0f, 55.0f},
        {CMainViewMap::kLeftSplitter, 300, 29.5f, 55.0f},
        {CMainViewMap::kRightSplitter, 100, 17.5f, 18.5f},
        {CMainViewMap::kRightSplitter, 1000, 17.5f, 99.0f},
        {CMainViewMap::kRightSplitter, 700, 17.5f, 69.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // A new page for each case puts both bars back to 17.5 and 55; the expected limits are
        // worked out from those positions.
        page = std::make_unique<CTestMapPage>();
        page->resize(1000, 600);
        page->show();
        QWidget* bar = page->GetPane(c.bar);
        // Grabbing the bar 2 pixels from its edge leaves no trace in the results: the bar follows
        // the mouse position itself, not the distance from where it was grabbed.
        SendMouse(bar, QEvent::MouseButtonPress, bar->x() + 2, Qt::LeftButton, Qt::LeftButton);
        EXPECT_TRUE(page->IsDraggingSplitter(c.bar == CMainViewMap::kLeftSplitter ? 0 : 1));
        SendMouse(bar, QEvent::MouseMove, c.x, Qt::NoButton, Qt::LeftButton);
        SendMouse(bar, QEvent::MouseButtonRelease, c.x, Qt::LeftButton, Qt::NoButton);
        EXPECT_FLOAT_EQ(c.left, page->GetSplitterPosition(0));
        EXPECT_FLOAT_EQ(c.right, page->GetSplitterPosition(1));
        EXPECT_FALSE(page->IsDraggingSplitter(0));
        EXPECT_FALSE(page->IsDraggingSplitter(1));
        // The panes follow the bars.
        const int leftEdge = int(1000.0f * c.left / 100.0f);
        const int rightEdge = int(1000.0f * c.right / 100.0f);
        EXPECT_EQ(leftEdge, page->GetPane(CMainViewMap::kLeftSplitter)->x());
        // geometry().right() is the pane's last pixel, so one more is where the right bar begins.
        EXPECT_EQ(rightEdge, page->GetPane(CMainViewMap::kCurrentTilesView)->geometry().right() + 1);
        EXPECT_EQ(leftEdge, page->GetPane(CMainViewMap::kAvailableLayersView)->width());
    }
}

TEST_F(MapPageWidgetTest, TheBarOnlyFollowsTheMouseWhileTheLeftButtonIsDown)
{
    QWidget* bar = page->GetPane(CMainViewMap::kLeftSplitter);
    SendMouse(bar, QEvent::MouseMove, 300, Qt::NoButton, Qt::LeftButton); // not pressed on it first
    // A press with the right button must not start a drag, so the move that follows leaves the bar
    // at 17.5.
    SendMouse(bar, QEvent::MouseButtonPress, 176, Qt::RightButton, Qt::RightButton);
    SendMouse(bar, QEvent::MouseMove, 300, Qt::NoButton, Qt::RightButton);
    EXPECT_FLOAT_EQ(17.5f, page->GetSplitterPosition(0));
    SendMouse(bar, QEvent::MouseButtonPress, 176, Qt::LeftButton, Qt::LeftButton);
    SendMouse(bar, QEvent::MouseMove, 300, Qt::NoButton, Qt::NoButton); // button let go elsewhere
    EXPECT_FLOAT_EQ(17.5f, page->GetSplitterPosition(0));
    // No new press has been sent since the move without a button, yet the bar ends at 29.5: that
    // move was ignored but did not end the drag. The release does end it, so the last move, to
    // 600, changes nothing even though it reports the left button as held.
    SendMouse(bar, QEvent::MouseMove, 300, Qt::NoButton, Qt::LeftButton);
    SendMouse(bar, QEvent::MouseButtonRelease, 300, Qt::LeftButton, Qt::NoButton);
    SendMouse(bar, QEvent::MouseMove, 600, Qt::NoButton, Qt::LeftButton);
    EXPECT_FLOAT_EQ(29.5f, page->GetSplitterPosition(0));
}

TEST_F(MapPageWidgetTest, TheWheelZoomsOnlyTheTwoCanvases)
{
    using P = CMainViewMap;
    struct Case
    {
        const char* what;
        P::Pane over;
        bool sentToPane; // false: to the page, as when a pane leaves the wheel to its parent
        int delta;
        std::vector<std::pair<P::Pane, bool>> zooms;
    };
    // Each canvas must zoom exactly once whether the event goes to the pane or to the page, so a
    // wheel event passed on to the parent may not count twice. The size of the delta does not
    // matter, only its sign: -240, two notches, is still one step out. Trees and splitters produce
    // no step on either route.
    const Case cases[] = {
        {"map view, up", P::kLayersView, false, 120, {{P::kLayersView, true}}},
        {"map view, down, at the pane", P::kLayersView, true, -120, {{P::kLayersView, false}}},
        {"tiles view, up, at the pane", P::kCurrentTilesView, true, 120, {{P::kCurrentTilesView, true}}},
        {"tiles view, down", P::kCurrentTilesView, false, -240, {{P::kCurrentTilesView, false}}},
        {"available layers tree", P::kAvailableLayersView, false, 120, {}},
        {"available tiles tree, at the pane", P::kAvailableTilesTreeView, true, 120, {}},
        {"current map tree", P::kCurrentMapTreeView, false, -120, {}},
        {"splitter", P::kRightSplitter, false, 120, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One page serves all cases, so the steps of the previous case have to go first.
        page->zooms.clear();
        const QPoint centre = page->GetPane(c.over)->geometry().center();
        QWidget* target = c.sentToPane ? page->GetPane(c.over) : page.get();
        SendWheel(target, centre, c.delta);
        EXPECT_EQ(c.zooms, page->zooms);
    }
}

// ---------------------------------------------------------------------------------------------
// Notices

class MapPageNoticeTest : public MapPageWidgetTest
{
protected:
    void SetUp() override
    {
        // Runs first, because the children below are added to the page that it creates.
        MapPageWidgetTest::SetUp();
        // Panes have children of their own; notices reach them right after their parent.
        auto* tilesChild = new QWidget(page->GetPane(CMainViewMap::kCurrentTilesView));
        tilesChild->setObjectName("tilesChild");
        auto* mapsChild = new QWidget(page->GetPane(CMainViewMap::kAvailableMapsView));
        mapsChild->setObjectName("mapsChild");
        auto* mapsGrandChild = new QWidget(mapsChild);
        mapsGrandChild->setObjectName("mapsGrandChild");
        // A dialog of the page is a window of its own, not part of the page.
        auto* dialog = new QDialog(page.get());
        // Named so that the recorder would list it: a notice that wrongly reached the dialog would
        // appear as an extra delivery and fail the comparisons.
        dialog->setObjectName("dialog");
        // Last on purpose, since only widgets that already exist are followed.
        recorder.Watch(page.get());
    }

    std::vector<CNoticeRecorder::Delivery> Expected(int32_t message, int32_t wParam, std::string oldName = {},
                                                     std::string newName = {}) const
    {
        std::vector<CNoticeRecorder::Delivery> expected;
        // Every window receives the same message with the same values, so an expected round is one
        // copy of the delivery for each name in kOrder.
        for (const char* name : kOrder) expected.push_back({name, message, wParam, oldName, newName});
        return expected;
    }

    // Each pane is followed by its own descendants before the next pane comes: tilesChild stands
    // between CurrentTilesView and LayersView, mapsGrandChild right after mapsChild. A pane added
    // to the page needs its entry here at the same place.
    static constexpr const char* kOrder[] = {
        "HMapSplitterView",   "HMapSplitterView",  "CurrentTilesView", "tilesChild",          "LayersView",
        "CurrentMapTreeView", "AvailableMapsView", "mapsChild",        "mapsGrandChild",      "AvailableLayersView",
        "AvailableTilesTreeView",
    };
    CNoticeRecorder recorder;
};

TEST_F(MapPageNoticeTest, PostedNoticesReachEveryWindowBelowThePageDepthFirstLater)
{
    struct Case
    {
        const char* what;
        std::function<void(CMainViewMap&)> act;
        int32_t message;
        int32_t wParam;
    };
    // The selection notices carry what ended up selected, not what was asked for. The editor is
    // empty, so asking for layer 3 or map 0 reports -1, and the notice goes out all the same. The
    // tile size and the index of a changed layer are passed on as given.
    const Case cases[] = {
        {"tile set", [](CMainViewMap& p) { p.SelectTileSet(-1); }, WM_MAP_TILESET_SELECTED, -1},
        {"layer", [](CMainViewMap& p) { p.SelectLayer(3); }, WM_MAP_LAYER_SELECTED, -1},
        {"map", [](CMainViewMap& p) { p.SelectMap(0); }, WM_MAP_MAP_SELECTED, -1},
        {"tile size", [](CMainViewMap& p) { p.SetTileSize(32); }, WM_MAP_TILE_SIZE_CHANGED, 32},
        {"layer changed", [](CMainViewMap& p) { p.NotifyLayerChanged(4); }, WM_MAP_LAYER_CHANGED, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.deliveries.clear();
        c.act(*page);
        EXPECT_TRUE(recorder.deliveries.empty()); // queued, not yet handled
        // Now the queue is worked off, and the full round must arrive in the expected order.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(Expected(c.message, c.wParam), recorder.deliveries);
    }
}

TEST_F(MapPageNoticeTest, SentNameNoticesAreHandledBeforeTheCallReturns)
{
    const CStringBuf names[2] = {CStringBuf("Old"), CStringBuf("New")};
    page->NotifyLayerName(2, names);
    // No posted events are delivered in between: the whole round is already recorded when the call
    // returns, unlike with the selection notices.
    EXPECT_EQ(Expected(WM_MAP_LAYER_NAME_CHANGED, 2, "Old", "New"), recorder.deliveries);
    recorder.deliveries.clear();
    page->NotifyMapName(0, names);
    EXPECT_EQ(Expected(WM_MAP_MAP_NAME_CHANGED, 0, "Old", "New"), recorder.deliveries);
}

TEST_F(MapPageNoticeTest, TwoPostedNoticesArriveOneAfterTheOther)
{
    page->SelectLayer(-1);
    page->SetTileSize(16);
    QCoreApplication::sendPostedEvents();
    // The first notice has to finish its round through all windows before the second begins; the
    // two may not alternate window by window.
    std::vector<CNoticeRecorder::Delivery> expected = Expected(WM_MAP_LAYER_SELECTED, -1);
    for (const auto& delivery : Expected(WM_MAP_TILE_SIZE_CHANGED, 16)) expected.push_back(delivery);
    EXPECT_EQ(expected, recorder.deliveries);
}

TEST_F(MapPageNoticeTest, AWindowRemovedWhileANoticeIsSentIsSkipped)
{
    // The hook runs while CurrentTilesView is receiving the notice and deletes that pane's child,
    // whose turn would be next. A sender walking a list of plain pointers made beforehand would
    // touch a deleted widget here.
    recorder.onNotice = [this](QObject* receiver, int32_t) {
        if (receiver->objectName() == "CurrentTilesView") delete page->findChild<QWidget*>("tilesChild");
    };
    const CStringBuf names[2] = {CStringBuf("a"), CStringBuf("b")};
    page->NotifyLayerName(0, names);
    std::vector<CNoticeRecorder::Delivery> expected = Expected(WM_MAP_LAYER_NAME_CHANGED, 0, "a", "b");
    // Position 3 in kOrder is tilesChild, after the two splitters and CurrentTilesView. Every
    // other window must still be reached.
    expected.erase(expected.begin() + 3);
    EXPECT_EQ(expected, recorder.deliveries);
}

// ---------------------------------------------------------------------------------------------
// The page's dialogs

TEST_F(MapPageWidgetTest, CreateNewLayerAsksForTheNameAndTheSize)
{
    QString proposed;
    QString width;
    // Answers are used up in order, one for each dialog the page opens. This one reads the
    // proposed name before overwriting it, then builds a Type() answer and runs it at once on the
    // same dialog.
    page->answers.push_back([&](QDialog& dialog) {
        proposed = FindControl<QLineEdit>(dialog, 1050)->text();
        return Type({{1050, "Ground"}})(dialog);
    });
    page->answers.push_back([&](QDialog& dialog) {
        width = FindControl<QLineEdit>(dialog, 1051)->text();
        return Type({{1051, "12"}, {1052, "5"}})(dialog);
    });
    // Both dialogs are answered within this call, so the local variables captured by reference are
    // still valid and already filled when it returns.
    EXPECT_TRUE(page->HandleCommand(kCmdCreateLayer));
    EXPECT_EQ((std::vector<QString>{"Create new layer", "Set Layer Size"}), page->dialogTitles);
    EXPECT_EQ("Layer", proposed);
    EXPECT_EQ("32", width);
    CMapLayer* layer = FindMapLayer("Ground");
    ASSERT_NE(nullptr, layer);
    EXPECT_EQ(12, layer->GetWidth());
    EXPECT_EQ(5, layer->GetHeight());
    // A newly created layer also becomes the active one.
    EXPECT_EQ(layer, g_activeLayer);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(MapPageWidgetTest, ASizeOutOfRangeKeepsTheDialogOpenUntilItIsCorrected)
{
    // Starts as true so that the check below fails if the answer never runs.
    bool closedOnZero = true;
    page->answers.push_back(Type({{1050, "Sky"}}));
    page->answers.push_back([&](QDialog& dialog) {
        // The 0 is refused and the dialog stays open, so the same answer can type again. The
        // second attempt uses 8192, the largest value still accepted, and adds no further message.
        closedOnZero = Type({{1051, "0"}})(dialog);
        return Type({{1051, "3"}, {1052, "8192"}})(dialog);
    });
    // An empty optional makes the page ask for that value, which here opens first the name dialog
    // and then the size dialog.
    ASSERT_NE(nullptr, page->CreateNewLayer(std::nullopt, std::nullopt));
    EXPECT_FALSE(closedOnZero);
    ASSERT_EQ(1u, messages.Count());
    EXPECT_EQ("Please enter an integer between 1 and 8192.", messages.Last().text);
    EXPECT_EQ(8192, FindMapLayer("Sky")->GetHeight());
}

TEST_F(MapPageWidgetTest, CreateNewElementRemembersTheChoiceBetweenUses)
{
    bool mapPreselected = false;
    // The first call of CreateNewMapElement() uses two answers, Map and then the proposed name
    // unchanged. The second call uses the third answer, which cancels, so no second map is
    // created.
    page->answers.push_back(Pick(CLayerOrMapDialog::kIdMap));
    page->answers.push_back(Type({}));
    page->answers.push_back([&](QDialog& dialog) {
        mapPreselected = FindControl<QRadioButton>(dialog, CLayerOrMapDialog::kIdMap)->isChecked();
        return false; // cancelled
    });
    page->CreateNewMapElement();
    ASSERT_EQ(1, GetTileMapCount());
    EXPECT_STREQ("Map", GetTileMap(0)->GetName());
    page->CreateNewMapElement();
    EXPECT_TRUE(mapPreselected);
    EXPECT_EQ((std::vector<QString>{"Layer or Map", "Create new map", "Layer or Map"}), page->dialogTitles);
    EXPECT_EQ(1, GetTileMapCount());
}

TEST_F(MapPageWidgetTest, ChangeLayerSizeUsesTheCanvasDialogWithTheChosenAnchor)
{
    // With name and size both given no dialog opens, so the only answer queued below is for the
    // canvas dialog.
    CMapLayer* layer = page->CreateNewLayer(std::string("L"), LayerSize{2, 2});
    ASSERT_NE(nullptr, layer);
    layer->SetCell(0, 0, CMapCell::Block(0, 0, 8));
    QString shownWidth;
    page->answers.push_back([&](QDialog& dialog) {
        shownWidth = FindControl<QLineEdit>(dialog, 1051)->text();
        FindControl<QAbstractButton>(dialog, 1078)->setChecked(true);
        return Type({{1051, "5"}, {1052, "4"}})(dialog);
    });
    EXPECT_TRUE(page->HandleCommand(kCmdChangeLayerSize));
    EXPECT_EQ("2", shownWidth);
    EXPECT_EQ(5, layer->GetWidth());
    EXPECT_EQ(4, layer->GetHeight());
    // Anchor 8 keeps the old cells at the bottom right: columns and lines were added at the top left.
    EXPECT_EQ(CMapCell::Block(0, 0, 8), layer->GetCell(3, 2));
    // One undo step takes back the whole resize, both the size and the position of the cells, and
    // leaves the layer itself in place.
    ASSERT_EQ(1, GetWorkspaceHistory().Undo());
    EXPECT_EQ(2, layer->GetWidth());
    EXPECT_EQ(CMapCell::Block(0, 0, 8), layer->GetCell(0, 0));
}

TEST_F(MapPageWidgetTest, MenuStatesFollowTheEditor)
{
    // Both start as true, so the false expected for enabled can only have been written by the
    // call.
    bool enabled = true;
    bool checked = true;
    ASSERT_TRUE(page->UpdateCommand(kCmdPaintMode, &enabled, &checked));
    // Without a layer there is nothing to paint on: the command is known, hence the true result,
    // but disabled. Creating a layer enables it.
    EXPECT_FALSE(enabled);
    ASSERT_NE(nullptr, page->CreateNewLayer(std::string("L"), LayerSize{2, 2}));
    ASSERT_TRUE(page->UpdateCommand(kCmdPaintMode, &enabled, &checked));
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(page->HandleCommand(kCmdTileSize64));
    ASSERT_TRUE(page->UpdateCommand(kCmdTileSize64, &enabled, &checked));
    EXPECT_TRUE(checked);
    // For an id the page does not handle the result is false, which tells this apart from a known
    // command that is merely disabled.
    EXPECT_FALSE(page->UpdateCommand(57643, &enabled, &checked));
}

TEST_F(MapPageWidgetTest, TheTreesListWhatThePageHolds)
{
    // A tree: its root and the items under it, one per line.
    auto text = [this](CMainViewMap::Pane pane) {
        auto* tree = qobject_cast<QTreeWidget*>(page->GetPane(pane));
        QStringList lines;
        QTreeWidgetItem* root = tree->topLevelItem(0);
        lines << root->text(0);
        // Only the level directly below the root is listed, so items nested deeper do not appear
        // in the expected texts.
        for (int i = 0; i < root->childCount(); ++i) lines << QStringLiteral("    ") + root->child(i)->text(0);
        return lines.join(QLatin1Char('\n'));
    };
    ASSERT_NE(nullptr, page->CreateNewLayer(std::string("Ground"), LayerSize{2, 2}));
    ASSERT_NE(nullptr, page->CreateNewLayer(std::string("Sky"), LayerSize{2, 2}));
    ASSERT_NE(nullptr, page->CreateNewMap(std::string("World")));
    QCoreApplication::sendPostedEvents(); // the current map tree follows the map selected
    EXPECT_EQ("Available layers\n    Ground\n    Sky", text(CMainViewMap::kAvailableLayersView));
    EXPECT_EQ("Available maps\n    World", text(CMainViewMap::kAvailableMapsView));
    EXPECT_EQ("Current Map : World\n    Used layers : Field 0\n    Attached elements", text(CMainViewMap::kCurrentMapTreeView));
    // The map was created after Sky, yet one undo removes the layer: creating a map leaves no step
    // of its own in the history.
    ASSERT_EQ(1, GetWorkspaceHistory().Undo()); // the layer Sky goes again
    EXPECT_EQ("Available layers\n    Ground", text(CMainViewMap::kAvailableLayersView));

    // After the reset each tree keeps its root item but has nothing below it, and the current map
    // tree names None instead of World.
    page->ResetMapEditor();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ("Available layers", text(CMainViewMap::kAvailableLayersView));
    EXPECT_EQ("Available maps", text(CMainViewMap::kAvailableMapsView));
    EXPECT_EQ("Available tiles", text(CMainViewMap::kAvailableTilesTreeView));
    EXPECT_EQ("Current Map : None", text(CMainViewMap::kCurrentMapTreeView));
}

} // namespace
