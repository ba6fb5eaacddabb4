#pragma once
#include "app/shell/element_tree_view.h"

#include <cstdint>
#include <string>

class CMapNoticeEvent;
class CMapPage;

// What the four trees of the Maps page share on top of the element tree: the page they drive, the
// page's notices, and names as the map models keep them (Latin-1 text).
class CMapTreeView : public CElementTreeView
{
    Q_OBJECT

public:
    CMapTreeView(CMapPage* page, QWidget* parent, bool labelEditAllowed, bool dragAllowed);

    CMapPage* Page() const { return m_page; }
    // The page detaches itself (null) before it goes away, so that nothing reaches it afterwards.
    void SetPage(CMapPage* page) { m_page = page; }

    // A new last item under the root, the root expanded; null (after saying why) without a root.
    QTreeWidgetItem* AppendRootChild(const char* name);
    // Records the rename of a layer or a map (CChangeElementNameCommand kind) in the history;
    // false, after saying why, when it could not be made or did not run.
    bool RecordRename(int32_t kind, const std::string& oldName, const std::string& newName);
    // The first item under the root named oldText gets newText; false when there is none.
    bool RenameRootChild(const char* oldText, const char* newText);
    // Deletes the first item under the root named text; false when there is none.
    bool RemoveRootChild(const char* text);

    static QString FromName(const char* name);
    static std::string ToName(const QString& text);

protected:
    bool event(QEvent* event) override;
    // One notice of the page, as it reaches this tree.
    virtual void OnNotice(const CMapNoticeEvent& notice);
    // The popup of one command at a viewport point; the command when chosen, else 0.
    int32_t RunOneCommandPopup(uint32_t textId, int32_t command, QPoint viewportPosition, bool enabled = true);

private:
    CMapPage* m_page;
};
