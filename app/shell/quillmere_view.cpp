#include "app/shell/quillmere_view.h"

#include "app/maps/main_view_map.h"
#include "app/metasprites/main_view_meta_sprites.h"
#include "foundation/message_service.h"
#include "foundation/string_table.h"
#include "history/workspace_history.h"

#include <QCoreApplication>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QTabBar>

#include <cstring>

CQuillmereView::CQuillmereView(QWidget* parent, const MapPageFactory& mapPageFactory)
    : QWidget(parent), m_tabs(new QTabBar(this))
{
    setObjectName(QStringLiteral("CQuillmereView"));
    // The pages paint all of the view below the strip; nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_tabs->setObjectName(QStringLiteral("PageTabs"));
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(true);

    // Created in this order, which is also the order of the view's children.
    m_metaSpritesPage = new CMainViewMetaSprites(this);
    m_metaSpritesPage->setProperty(kWindowIdProperty, kMetaSpritesPageId);
    m_metaSpritesPage->hide();
    CreatePlainPage("HeroControlsMainView", kHeroControlsPageId);
    CreatePlainPage("PathsMainView", kPathsPageId);
    m_mapPage = mapPageFactory ? mapPageFactory(this) : new CMainViewMap(this);
    m_mapPage->setProperty(kWindowIdProperty, kMapsPageId);
    m_mapPage->hide();
    CreatePlainPage("StoryBoardMainView", kStoryboardPageId);

    AddPageTab(QStringLiteral("Maps"), kMapsPageId);
    AddPageTab(QStringLiteral("MetaSprites"), kMetaSpritesPageId);
    AddPageTab(QStringLiteral("Hero controls"), kHeroControlsPageId);
    AddPageTab(QStringLiteral("Paths"), kPathsPageId);
    AddPageTab(QStringLiteral("Storyboard"), kStoryboardPageId);
    connect(m_tabs, &QTabBar::currentChanged, this, &CQuillmereView::selectionChanged);

    if (!ShowCurrentPage()) {
        GetMessageService().ShowString(IDS_CANT_CREATE_VIEWS);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    }
}

CQuillmereView::~CQuillmereView()
{
    if (sdm_cHostWindow::Foreground() == this) sdm_cHostWindow::SetForeground(nullptr);
}

QWidget* CQuillmereView::CreatePlainPage(const char* windowName, int id)
{
    auto* page = new QWidget(this);
    page->setObjectName(QString::fromLatin1(windowName));
    page->setProperty(kWindowIdProperty, id);
    page->setGeometry(0, 0, 100, 100);
    page->setAutoFillBackground(true);
    page->hide();
    return page;
}

bool CQuillmereView::AddPageTab(const QString& text, int id)
{
    int index = m_tabs->addTab(text);
    m_tabs->setTabData(index, id);
    return index >= 0;
}

int CQuillmereView::GetCurrentPageId() const
{
    const int index = m_tabs->currentIndex();
    if (index < 0) return -1;
    bool ok = false;
    const int id = m_tabs->tabData(index).toInt(&ok);
    return ok ? id : -1;
}

QWidget* CQuillmereView::FindPage(int id) const
{
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget == m_tabs) continue;
        bool ok = false;
        if (widget->property(kWindowIdProperty).toInt(&ok) == id && ok) return widget;
    }
    return nullptr;
}

bool CQuillmereView::HideCurrentPage()
{
    QWidget* page = FindPage(GetCurrentPageId());
    if (!page) return false;
    page->hide();
    return true;
}

bool CQuillmereView::ShowCurrentPage()
{
    QWidget* page = FindPage(GetCurrentPageId());
    if (!page) return false;
    // Qt tells only that the selection has changed, so whichever page was showing goes here.
    for (QObject* child : children()) {
        auto* other = qobject_cast<QWidget*>(child);
        if (other && other != m_tabs && other != page) other->hide();
    }
    page->show();
    GetWorkspaceHistory().Reset();
    return true;
}

void CQuillmereView::CreateNewElement()
{
    switch (GetCurrentPageId()) {
    case kMapsPageId:
        m_mapPage->CreateNewMapElement();
        break;
    case kMetaSpritesPageId:
        m_metaSpritesPage->CreateNewAnimation();
        break;
    case kHeroControlsPageId:
        GetMessageService().ShowText("Create new hero control element");
        break;
    case kPathsPageId:
        GetMessageService().ShowText("Create new path element");
        break;
    case kStoryboardPageId:
        GetMessageService().ShowText("Create new story board element");
        break;
    default:
        break;
    }
}

void CQuillmereView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int cx = event->size().width();
    const int cy = event->size().height();
    m_tabs->setGeometry(0, 0, cx, kTabStripHeight);
    for (QObject* child : children()) {
        auto* page = qobject_cast<QWidget*>(child);
        if (!page || page == m_tabs) continue;
        page->setGeometry(0, kTabStripHeight, cx, cy - kTabStripHeight);
        page->update();
    }
}

void CQuillmereView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().window());
    if (m_front.isNull()) return;
    // Where a child lies over the view (the tab strip, a page) the child shows itself.
    painter.setClipRegion(ExposedRegion());
    painter.drawImage(0, 0, m_front);
}

QRegion CQuillmereView::ExposedRegion() const
{
    QRegion exposed(rect());
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget->isVisible() && !widget->isWindow()) exposed -= widget->geometry();
    }
    return exposed;
}

sdm_sRect CQuillmereView::ClientRectOnScreen() const
{
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    return sdm_sRect{topLeft.x(), topLeft.y(), topLeft.x() + width(), topLeft.y() + height()};
}

void CQuillmereView::ShowMinimizedNoActivate()
{
    window()->showMinimized();
}

bool CQuillmereView::Move(int x, int y, int width, int height, bool repaint)
{
    if (width < 0 || height < 0) return false;
    const QPoint topLeft = parentWidget() ? parentWidget()->mapFromGlobal(QPoint(x, y)) : QPoint(x, y);
    setGeometry(topLeft.x(), topLeft.y(), width, height);
    if (repaint) update();
    return true;
}

void CQuillmereView::PaintFrontPart(const QImage& front, const sdm_sRect& part)
{
    // Only a front of the size kept can be updated in part.
    if (m_front.size() != front.size() || m_front.format() != front.format() || front.isNull()) {
        PaintFront(front);
        return;
    }
    ShowExposed(front, QRect(part.left, part.top, part.right - part.left, part.bottom - part.top) & front.rect());
}

void CQuillmereView::PaintFront(const QImage& front)
{
    // The image wraps the display's memory only during the call. A front of another size is kept
    // whole, once; one of the same size updates the image kept from the last call, so presenting
    // does not allocate.
    if (m_front.size() != front.size() || m_front.format() != front.format() || front.isNull()) {
        m_front = front.copy();
        const QRegion exposed = ExposedRegion();
        if (!exposed.isEmpty()) update(exposed);
        return;
    }
    ShowExposed(front, front.rect());
}

void CQuillmereView::ShowExposed(const QImage& front, const QRect& changed)
{
    // The view shows the front only where no child covers it: a canvas that presented shows its own
    // part itself, and repainting it again from here would present again. Where a child covers the
    // view, the front is not even kept: at 4K a canvas's present would otherwise cost one more copy
    // of the screen for pixels nobody sees here.
    const QRegion exposed = ExposedRegion() & changed;
    if (exposed.isEmpty()) return;
    const size_t pixelBytes = size_t(front.depth() / 8);
    for (const QRect& rect : exposed) {
        const size_t lineBytes = size_t(rect.width()) * pixelBytes;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            std::memcpy(m_front.scanLine(y) + size_t(rect.left()) * pixelBytes,
                        front.constScanLine(y) + size_t(rect.left()) * pixelBytes, lineBytes);
    }
    update(exposed);
}
