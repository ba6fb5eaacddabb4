#pragma once
#include <optional>
#include <string>

#include <cstdint>

class CMapLayer;
class CTileMap;
class CStringBuf;

// Width and height of a layer in 8x8 blocks.
struct LayerSize
{
    int width = 0;
    int height = 0;
};

// First number of the application's private window messages; the Maps page's notices follow it.
constexpr int32_t kWmApp = 0x8000;

// Notices the Maps page delivers to every pane below it. The first six are posted (queued), the
// two name notices are sent (handled before the call returns) and carry an (old, new) name pair.
enum MapNoticeId : int32_t {
    WM_MAP_TILESET_SELECTED = kWmApp + 3,   // tile-set index or -1
    WM_MAP_LAYER_SELECTED = kWmApp + 4,     // layer index or -1
    WM_MAP_MAP_SELECTED = kWmApp + 5,       // map index or -1
    WM_MAP_ENTRY_SELECTED = kWmApp + 6,     // map index; field << 16 | entry
    WM_MAP_TILE_SIZE_CHANGED = kWmApp + 7,  // new tile size
    WM_MAP_LAYER_CHANGED = kWmApp + 8,      // layer index or -1
    WM_MAP_LAYER_NAME_CHANGED = kWmApp + 9, // layer index; name pair
    WM_MAP_MAP_NAME_CHANGED = kWmApp + 10,  // map index; name pair
};

// The Maps page as its clients see it: the map commands, the workspace loader and the document talk
// to this interface, never to widgets. The editor's page window implements it with trees, dialogs
// and queued notices; qmtool and the tests use a headless implementation whose dialogs all cancel.
class CMapPage
{
public:
    virtual ~CMapPage() = default;

    // Empties the map editor: trees, selections, tile sets, layers, maps, the current brush; tile size 8.
    virtual void ResetMapEditor() = 0;
    // Creates a layer through the "Add map layer" command. Without a name or size the page asks with
    // its dialogs; a cancelled dialog or a failed command gives null.
    virtual CMapLayer* CreateNewLayer(std::optional<std::string> name, std::optional<LayerSize> size) = 0;
    // Creates a map (not undoable). Without a name the page asks; null on cancel or failure.
    virtual CTileMap* CreateNewMap(std::optional<std::string> name) = 0;
    // Imports a tile picture from path, or asks for pictures with the file dialog when path is null.
    virtual bool ImportTiles(const char* path) = 0;
    // Appends a tile set for a picture that cannot be found (see CTileSet::MakeMissing) and lists it
    // with the available tiles. False (with a message) when it cannot be made.
    virtual bool KeepMissingTiles(const char* fileName) = 0;

    // Selection setters: they update the selection globals and post the matching notice.
    virtual void SelectTileSet(int index) = 0;
    virtual void SelectLayer(int index) = 0;
    virtual void SelectMap(int index) = 0;
    virtual void SelectEntry(int mapIndex, int packedFieldAndEntry) = 0;
    virtual void SetTileSize(int size) = 0;

    // Notices to the page's panes.
    virtual void NotifyLayerChanged(int layerIndex) = 0;
    // names[0] is the old name, names[1] the new one; delivered before the call returns.
    virtual void NotifyLayerName(int layerIndex, const CStringBuf names[2]) = 0;
    virtual void NotifyMapName(int mapIndex, const CStringBuf names[2]) = 0;

    // The trees of available layers and maps, kept in step by the commands. Each returns false when
    // the item cannot be added or found.
    virtual bool AddLayerItem(const char* name) = 0;
    virtual bool RemoveLayerItem(const char* name) = 0;
    virtual bool RenameLayerItem(const char* oldName, const char* newName) = 0;
    virtual bool RenameMapItem(const char* oldName, const char* newName) = 0;

    // Asks the page to repaint; erase repaints the background too.
    virtual void Invalidate(bool erase) = 0;
};
