/*
 * Owns the seven panes of the sprite page, lays them out in percentages of its size and passes
 * commands and notices between them. The constructor creates the panes through MakePane and places
 * them with Relayout, which also runs after each resize and splitter move. Panes are fetched by
 * their Pane index, and users of a pane check for null. Notices go out either posted, to be
 * handled later, or sent, to be handled before the call returns.
 */
#include "app/metasprites/main_view_meta_sprites.h"

#include "app/shell/pane_widgets.h"
#include "app/metasprites/animation_tree_view.h"
#include "app/metasprites/meta_sprite_animation_view.h"
#include "app/metasprites/meta_sprite_dialogs.h"
#include "app/metasprites/meta_sprite_layers_view.h"
#include "app/metasprites/meta_sprite_notice_event.h"
#include "app/metasprites/meta_sprite_splitter_view.h"
#include "app/metasprites/meta_sprite_strip_view.h"
#include "foundation/message_service.h"
#include "foundation/string_table.h"
#include "spriteeditor/meta_sprite_animation.h"
#include "spriteeditor/sprite_bank.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <new>

// Indexed by Pane, like m_panes: the constructor uses one index for the pane it makes and for its
// name and id here, so the order must match the enum.
const std::array<CMainViewMetaSprites::PaneInfo, CMainViewMetaSprites::kPaneCount> CMainViewMetaSprites::kPanes = {{
    {"AvailableSprites", 0x2222A001},
    {"AvailableFrames", 0x2222A002},
    {"CurrentAnimation", 0x2222A003},
    {"LayersView", 0x2222A004},
    {"AnimListView", 0x2222A005},
    {"VSplitterView", 0x2222A006},
    {"AnimationView", 0x2222A007},
}};

QWidget* MakeMetaSpriteAnimationView(CMetaSpritePage* page, QWidget* parent)
{
    return new CMetaSpriteAnimationView(page, parent);
}

CMainViewMetaSprites::CMainViewMetaSprites(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MetaSpritesMainView"));
    // The panes cover the whole page; it never erases its own background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    const QFont paneFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    try {
        for (int32_t i = 0; i < kPaneCount; ++i) {
            QWidget* pane = MakePane(Pane(i));
            pane->setObjectName(QString::fromLatin1(kPanes[size_t(i)].windowName));
            pane->setProperty("controlId", kPanes[size_t(i)].childId);
            pane->setFont(paneFont);
            // Provisional geometry; Relayout gives the real one once all panes exist.
            pane->setGeometry(i == kAnimationView ? QRect(0, 0, 1, 1) : QRect());
            // The page filters the events of its panes to follow a splitter drag, whose mouse
            // events go to the bar.
            pane->installEventFilter(this);
            m_panes[size_t(i)] = pane;
        }
    } catch (const std::bad_alloc&) {
        GetMessageService().ShowString(IDS_CANT_CREATE_VIEWS);
        QCoreApplication::exit(1);
        return;
    }
    Relayout();
}

CMainViewMetaSprites::~CMainViewMetaSprites() = default;

// Each pane gets the page as its Qt parent, which deletes it. A value that names no pane ends in
// bad_alloc, the same failure the constructor handles for lack of memory.
QWidget* CMainViewMetaSprites::MakePane(Pane pane)
{
    switch (pane) {
    case kSpritesStrip:
        return new CMetaSpriteStripView(CMetaSpriteStripView::kSprites, this, this);
    case kFramesStrip:
        return new CMetaSpriteStripView(CMetaSpriteStripView::kFrames, this, this);
    case kAnimationStrip:
        return new CMetaSpriteStripView(CMetaSpriteStripView::kAnimation, this, this);
    case kLayersView:
        return new CMetaSpriteLayersView(this);
    case kAnimationTree:
        return new CAnimationTreeView(this, this);
    case kSplitter: {
        auto* bar = new CMetaSpriteVSplitterView(this);
        connect(bar, &CMetaSpriteVSplitterView::dragStarted, this, &CMainViewMetaSprites::BeginSplitterDrag);
        return bar;
    }
    case kAnimationView:
        return MakeMetaSpriteAnimationView(this, this);
    case kPaneCount:
        break;
    }
    throw std::bad_alloc();
}

CMetaSpriteStripView* CMainViewMetaSprites::Strip(Pane strip) const
{
    // Null when the pane does not exist or is of another class.
    return qobject_cast<CMetaSpriteStripView*>(GetPane(strip));
}

CAnimationTreeView* CMainViewMetaSprites::AnimationTree() const
{
    return qobject_cast<CAnimationTreeView*>(GetPane(kAnimationTree));
}

CMetaSpriteLayersView* CMainViewMetaSprites::LayersView() const
{
    return qobject_cast<CMetaSpriteLayersView*>(GetPane(kLayersView));
}

// ---------------------------------------------------------------------------------------------
// Layout

QRect CMainViewMetaSprites::PercentRect(QSize client, float x, float y, float w, float h)
{
    // The hundredth is a float (0.0099999998); the products are taken in extended precision, only
    // the top is rounded to a float before the height is added to it.
    const long double k = 0.01f;
    const long double width = client.width();
    const long double height = client.height();
    const long double left = width * x * k;
    const long double right = left + width * w * k;
    const float top = float(height * y * k);
    const long double bottom = top + height * h * k;
    // The edges are truncated first and the size is taken from their difference, so neighbours
    // meet without a gap. At width 1000, x 18 and w 15 give edges just under 180 and 330,
    // truncated to 179 and 329, hence a width of 150; the pane at x 33 starts at 329 too.
    const int l = int(std::trunc(left));
    const int t = int(std::trunc(top));
    return QRect(l, t, int(std::trunc(right)) - l, int(std::trunc(bottom)) - t);
}

void CMainViewMetaSprites::Place(Pane pane, float x, float y, float w, float h)
{
    QWidget* widget = GetPane(pane);
    if (!widget) return;
    widget->setGeometry(PercentRect(size(), x, y, w, h));
    widget->update();
}

// The splitter lies at p with height b; the three strips share what is below it, and the tree,
// layers and animation view split the part above into 18, 15 and 67 percent. With p 50 and b 2,
// each strip gets 16 percent, and they start at 52, 68 and 84.
void CMainViewMetaSprites::Relayout()
{
    const float p = m_splitPosition;
    const float b = m_barHeight;
    const float below = p + b;
    const float r = (100.0f - below) * 0.33333334f;
    Place(kSplitter, 0, p, 100, b);
    Place(kAnimationStrip, 0, below, 100, r);
    Place(kFramesStrip, 0, below + r, 100, r);
    Place(kSpritesStrip, 0, below + 2 * r, 100, r);
    Place(kAnimationTree, 0, 0, 18, p);
    Place(kLayersView, 18, 0, 15, p);
    Place(kAnimationView, 33, 0, 67, p);
    update();
    if (parentWidget()) parentWidget()->update();
}

void CMainViewMetaSprites::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

void CMainViewMetaSprites::BeginSplitterDrag()
{
    m_dragging = true;
}

void CMainViewMetaSprites::DragSplitterTo(int y)
{
    // Moves count only between BeginSplitterDrag and EndSplitterDrag, and a page of height 0 would
    // divide by zero.
    if (!m_dragging || height() == 0) return;
    const float p = std::clamp(float(y) * 100.0f / float(height()), kMinDragPercent, kMaxDragPercent);
    // The mouse marks the middle of the bar, while the split position is its top. At height 500, y
    // 200 is 40 percent; if the limits allow it and the bar is 2 percent high, the top goes to 39.
    m_splitPosition = p - m_barHeight / 2;
    Relayout();
}

void CMainViewMetaSprites::EndSplitterDrag()
{
    m_dragging = false;
}

bool CMainViewMetaSprites::eventFilter(QObject* watched, QEvent* event)
{
    // The bar that was pressed keeps the mouse while it is dragged; the page follows it.
    const bool mouseEvent = event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease;
    if (watched == GetPane(kSplitter) && mouseEvent) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton) && m_dragging) {
            // Positions relative to the bar shift as the bar itself moves, so the global position
            // is mapped into the page.
            DragSplitterTo(mapFromGlobal(mouse->globalPosition().toPoint()).y());
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            EndSplitterDrag();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Covers moves that reach the page itself; those that go to the bar come through eventFilter.
void CMainViewMetaSprites::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) && m_dragging) {
        DragSplitterTo(event->position().toPoint().y());
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void CMainViewMetaSprites::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) EndSplitterDrag();
    QWidget::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Animations and commands

std::string CMainViewMetaSprites::MakeUniqueAnimationName(const char* base)
{
    // A null base counts as an empty one, and the stem is cut to 255 bytes.
    const std::string stem = std::string(base ? base : "").substr(0, 255);
    const CSpriteBank& bank = GetSpriteBank();
    std::string candidate = stem;
    // The bare stem is tried first, then numbers from 1: if Anim and Anim1 are taken, the result
    // is Anim2.
    for (int i = 1; bank.FindAnimation(candidate.c_str()); ++i) candidate = stem + std::to_string(i);
    return candidate;
}

// Returns null when the user cancels, the name is taken or the bank adds nothing. The tree gets
// its item before the animation becomes current, so the selected category still decides where both
// go.
CMetaSpriteAnimation* CMainViewMetaSprites::CreateNewAnimation()
{
    CNewAnimationDialog dialog(MakeUniqueAnimationName("Anim"), this);
    if (!RunModalDialog(dialog)) return nullptr;
    const std::string& name = dialog.GetName();
    CSpriteBank& bank = GetSpriteBank();
    // The dialog starts from a free name, but the user can type another, so the result is checked
    // again.
    if (bank.FindAnimation(name.c_str())) {
        GetMessageService().ShowString(IDS_ANIMATION_EXISTS);
        return nullptr;
    }
    CAnimationTreeView* tree = AnimationTree();
    CMetaSpriteAnimation* created = bank.AddAnimation(name, tree ? tree->SelectedCategory() : 0);
    if (!created) return nullptr;
    if (tree) tree->AddAnimationItem(name);
    bank.SetCurrentAnimation(created);
    return created;
}

// True means the command is known here, even if the user cancelled its dialog or no tree exists.
bool CMainViewMetaSprites::HandleCommand(int32_t commandId)
{
    switch (commandId) {
    case kCmdCreateAnimation:
        CreateNewAnimation();
        return true;
    case kCmdAddCategory:
        if (CAnimationTreeView* tree = AnimationTree()) tree->AddCategoryItem();
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Notices

void CMainViewMetaSprites::PostToPanes(int32_t notice, int32_t wParam)
{
    // Each pane needs its own heap event, since the Qt event queue takes ownership and deletes it
    // after delivery.
    for (QWidget* widget : PaneWidgets(*this)) QCoreApplication::postEvent(widget, new CMetaSpriteNoticeEvent(notice, wParam));
}

void CMainViewMetaSprites::SendToPanes(int32_t notice, int32_t wParam)
{
    // A pane may rebuild its own children while it handles the notice; skip the ones it deleted.
    QList<QPointer<QWidget>> receivers;
    // The list is fixed before the first event goes out; a QPointer turns null when its widget is
    // deleted, which the loop below tests.
    for (QWidget* widget : PaneWidgets(*this)) receivers.append(widget);
    for (const QPointer<QWidget>& widget : receivers) {
        if (!widget) continue;
        // The event can live on the stack because sendEvent returns only after the pane has
        // handled it.
        CMetaSpriteNoticeEvent event(notice, wParam);
        QCoreApplication::sendEvent(widget, &event);
    }
}

// Recomputes the extent of the sprite and frame strips; the animation strip is only repainted with
// the other panes.
void CMainViewMetaSprites::UpdateSpriteStrips()
{
    for (Pane strip : {kSpritesStrip, kFramesStrip})
        if (CMetaSpriteStripView* view = Strip(strip)) view->UpdateExtent();
    // Sprites cut again show in every frame that holds them, wherever it is drawn.
    RepaintPanes();
}

// Brings the page in line with a replaced bank: the tree is rebuilt, the strips restart and the
// panes are told that the animation changed. The notice is sent, not posted, so they have handled
// it when the final repaint is requested.
void CMainViewMetaSprites::RefreshFromBank()
{
    if (CAnimationTreeView* tree = AnimationTree()) tree->RebuildFromBank();
    // Cells and entries of the bank that went mean nothing in the new one.
    for (Pane strip : {kSpritesStrip, kFramesStrip, kAnimationStrip})
        if (CMetaSpriteStripView* view = Strip(strip)) view->Restart();
    // The animation view and the play bar start over on the current animation, if any.
    SendToPanes(WM_SPRITE_ANIMATION_CHANGED, 0);
    RepaintPanes();
}

void CMainViewMetaSprites::RepaintPanes()
{
    // update() only schedules a paint, so repeated calls before the next paint are merged by Qt.
    for (QWidget* widget : PaneWidgets(*this)) widget->update();
}
