#pragma once
#include "display/host_window.h"

#include <QImage>
#include <QWidget>

#include <functional>

class CMainViewMap;
class CMainViewMetaSprites;
class QTabBar;

// The workspace's one view: a strip of five tabs over the five page windows. Each page is a child
// with its window name as objectName and its window id as the property "windowId"; each tab carries
// the id of its page as tab data. Exactly one page is visible: the page of the selected tab.
//
// It is also the window the display draws for: the display's front image covers this widget.
class CQuillmereView : public QWidget, public sdm_cHostWindow
{
    Q_OBJECT
public:
    static constexpr int kMapsPageId = 0x256A56BC;
    static constexpr int kMetaSpritesPageId = 0x4545FA03;
    static constexpr int kHeroControlsPageId = 0x7789ABCD;
    static constexpr int kPathsPageId = 0x560FFFA0;
    static constexpr int kStoryboardPageId = 0x1238899D;
    // The pages cover the view below a strip of this height.
    static constexpr int kTabStripHeight = 25;
    static constexpr const char* kWindowIdProperty = "windowId";

    // Makes the Maps page; tests give one whose dialogs they answer. Empty: a plain CMainViewMap.
    using MapPageFactory = std::function<CMainViewMap*(QWidget* parent)>;

    explicit CQuillmereView(QWidget* parent = nullptr, const MapPageFactory& mapPageFactory = {});
    ~CQuillmereView() override;

    // The window id stored with the selected tab, or -1 when there is none.
    int GetCurrentPageId() const;
    // Hides the selected tab's page; false when the tab or its page cannot be found.
    bool HideCurrentPage();
    // Shows the selected tab's page, hides the others and resets the edit history, so undo never
    // crosses a page change. False (history untouched) when the tab or its page cannot be found.
    bool ShowCurrentPage();
    // Appends a tab with text whose data is id.
    bool AddPageTab(const QString& text, int id);
    // "Create new element..." (Ctrl+N), as the current page understands it.
    void CreateNewElement();

    // The page with that window id, or null.
    QWidget* FindPage(int id) const;
    CMainViewMap* MapPage() const { return m_mapPage; }
    CMainViewMetaSprites* MetaSpritesPage() const { return m_metaSpritesPage; }
    QTabBar* TabBar() const { return m_tabs; }

    // The front image the display painted last, where the view shows it (null before the first):
    // where a child covers the view, it holds what the first paint gave.
    const QImage& FrontImage() const { return m_front; }

    // sdm_cHostWindow
    sdm_sRect ClientRectOnScreen() const override;
    void ShowMinimizedNoActivate() override;
    bool Move(int x, int y, int width, int height, bool repaint) override;
    void PaintFront(const QImage& front) override;
    void PaintFrontPart(const QImage& front, const sdm_sRect& part) override;

signals:
    // The selected tab changed (the frame then switches pages).
    void selectionChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* CreatePlainPage(const char* windowName, int id);
    // The part of the view no visible child covers: where the view itself shows the front image.
    QRegion ExposedRegion() const;
    // Copies the part of changed that no child covers from front and repaints it.
    void ShowExposed(const QImage& front, const QRect& changed);

    QTabBar* m_tabs;
    CMainViewMap* m_mapPage = nullptr;
    CMainViewMetaSprites* m_metaSpritesPage = nullptr;
    QImage m_front;
};
