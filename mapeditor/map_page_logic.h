#pragma once
#include "mapeditor/map_page.h"

#include <cstdint>
#include <string>
#include <vector>

class CStringBuf;

// Command ids of the Maps menu (menu 130), which the main frame routes to the page while the Maps
// page is current, and of the popup commands that reach the page.
enum MapCommandId : int32_t {
    kCmdImportTiles = 103,
    kCmdCreateLayer = 105,
    kCmdPaintMode = 111,
    kCmdClearMode = 112,
    kCmdTileSize8 = 32776,
    kCmdTileSize16 = 32777,
    kCmdTileSize32 = 32779,
    kCmdTileSize64 = 32780,
    kCmdMirrorHorizontally = 32781,
    kCmdMirrorVertically = 32782,
    kCmdCreateMap = 32783,
    kCmdGripTopLeft = 32788,
    kCmdGripCenter = 32789,
    kCmdGripBottomRight = 32790,
    kCmdViewMapPalette = 32791,
    kCmdChangeLayerSize = 32792,
    kCmdCutMode = 32793,
};

// Editing mode of the map view: what a left drag does.
enum MapViewMode : int32_t {
    kModePaint = 0,
    kModeCut = 1,
    kModeClear = 2,
};

// The four trees of the page's left column.
enum class MapTree : int32_t {
    CurrentMap = 0,
    AvailableLayers = 1,
    AvailableMaps = 2,
    AvailableTiles = 3,
};

// One notice as the headless page records it instead of delivering it to panes.
struct MapNoticeRecord
{
    int32_t message = 0; // WM_MAP_...
    int32_t wParam = 0;
    int32_t lParam = 0;
    bool sent = false;   // false: posted (queued); true: sent (handled before the call returned)
    std::string oldName; // name pair of the two sent notices
    std::string newName;

    bool operator==(const MapNoticeRecord&) const = default;
};

// The Maps page's behaviour without a screen: the selection setters with their globals, layer and
// map creation, the tile import with its messages and stop rules, the reset and the Maps menu.
// Everything a screen does goes through the protected hooks below. The default hooks are headless:
// every dialog cancels, the trees are plain lists of item texts, repaints do nothing and notices
// are recorded. qmtool and model tests use this class as it is; the page widget overrides the hooks.
class CMapPageLogic : public CMapPage
{
public:
    CMapPageLogic();
    ~CMapPageLogic() override;
    CMapPageLogic(const CMapPageLogic&) = delete;
    CMapPageLogic& operator=(const CMapPageLogic&) = delete;

    // CMapPage
    void ResetMapEditor() override;
    CMapLayer* CreateNewLayer(std::optional<std::string> name, std::optional<LayerSize> size) override;
    CTileMap* CreateNewMap(std::optional<std::string> name) override;
    bool ImportTiles(const char* path) override;
    bool KeepMissingTiles(const char* fileName) override;
    void SelectTileSet(int index) override;
    void SelectLayer(int index) override;
    void SelectMap(int index) override;
    void SelectEntry(int mapIndex, int packedFieldAndEntry) override;
    void SetTileSize(int size) override;
    void NotifyLayerChanged(int layerIndex) override;
    void NotifyLayerName(int layerIndex, const CStringBuf names[2]) override;
    void NotifyMapName(int mapIndex, const CStringBuf names[2]) override;
    bool AddLayerItem(const char* name) override;
    bool RemoveLayerItem(const char* name) override;
    bool RenameLayerItem(const char* oldName, const char* newName) override;
    bool RenameMapItem(const char* oldName, const char* newName) override;
    void Invalidate(bool erase) override;

    // "Create new element..." on the Maps page: asks "Layer or Map" and creates that.
    void CreateNewMapElement();

    // The map view's "Change layer size..." (command 32792): asks "Canvas Size" with the active
    // layer's size and records a "Change layer size" command. False when nothing was changed.
    bool ChangeActiveLayerSize();

    // Maps menu. HandleCommand is true when commandId is a Maps command (it was handled).
    // UpdateCommand is true when commandId is a Maps command and then fills the item's state.
    bool HandleCommand(int32_t commandId);
    bool UpdateCommand(int32_t commandId, bool* enabled, bool* checked);

    // The map view's mode (paint, cut or clear).
    virtual int32_t GetMapViewMode() const { return m_mapViewMode; }

    // Texts of the items under a tree's root, in tree order (headless trees).
    const std::vector<std::string>& TreeItems(MapTree tree) const;

    // Notices recorded by the headless delivery, oldest first.
    const std::vector<MapNoticeRecord>& RecordedNotices() const { return m_notices; }
    void ClearRecordedNotices() { m_notices.clear(); }
    // How often the page was asked to repaint.
    int32_t InvalidateCount() const { return m_invalidateCount; }

protected:
    // Dialogs. Each returns false when the user cancels. The values passed in are the initial ones.
    // "Layer or Map": choice 0 layer, 1 map (2 none selected).
    virtual bool AskLayerOrMap(int32_t* choice);
    // "Create new layer" / "Create new map": the proposed name in, the typed name out.
    virtual bool AskNewLayerName(std::string* name);
    virtual bool AskNewMapName(std::string* name);
    // "Set Layer Size": size in blocks.
    virtual bool AskLayerSize(LayerSize* size);
    // "Canvas Size": the layer's size in, the new size and the anchor (0..8) out.
    virtual bool AskCanvasSize(LayerSize* size, int32_t* anchor);

    // Notices to every pane: posted ones are queued, sent ones are handled before the call returns.
    // names is the (old, new) pair of the name notices, valid only during the call.
    virtual void PostNotice(int32_t message, int32_t wParam, int32_t lParam);
    virtual void SendNotice(int32_t message, int32_t wParam, const CStringBuf names[2]);

    // Trees. Add appends under the root and expands it; remove and rename act on the first item
    // with that text under the root and are false when there is none. Reset leaves only the roots.
    virtual bool AddTreeItem(MapTree tree, const char* text);
    virtual bool RemoveTreeItem(MapTree tree, const char* text);
    virtual bool RenameTreeItem(MapTree tree, const char* oldText, const char* newText);
    virtual void ResetTrees();

    // The map view's own commands (modes, "Change layer size...") and the current map tree's
    // (its palette item, which does nothing).
    virtual void MapViewCommand(int32_t commandId);
    virtual void CurrentMapTreeCommand(int32_t commandId);
    // Sets the map view's mode; a change drops the current brush.
    void SetMapViewMode(int32_t mode);

private:
    void SelectTileSetByName(const char* name);

    std::vector<std::string> m_treeItems[4];
    std::vector<MapNoticeRecord> m_notices;
    int32_t m_invalidateCount = 0;
    int32_t m_mapViewMode = kModePaint;
};
