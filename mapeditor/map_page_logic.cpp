/*
 * Runs the Maps page without any widgets: selections go to globals, notices to the list m_notices,
 * tree items to string vectors and repaint requests to a counter. A menu command enters through
 * HandleCommand, which sets a global directly or calls a function that may ask a question and then
 * works through the workspace history or a registry. The Ask functions here answer as if
 * cancelled, so creation goes through only when the caller supplies the name and, for a layer, the
 * size. New objects and commands are held by unique_ptr until a registry or the history has
 * accepted them.
 */
#include "mapeditor/map_page_logic.h"

#include "foundation/file_dialog_service.h"
#include "foundation/message_service.h"
#include "foundation/string_buf.h"
#include "foundation/string_table.h"
#include "foundation/wait_cursor.h"
#include "history/workspace_history.h"
#include "mapeditor/add_map_layer_command.h"
#include "mapeditor/change_layer_size_command.h"
#include "mapeditor/layer_snapshot_history.h"
#include "mapeditor/map_brush.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_selection.h"
#include "mapeditor/tile_map_registry.h"
#include "mapeditor/tile_set_import.h"
#include "mapeditor/tile_set_registry.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

// Shown by CreateNewMapElement when the answer is neither 0 (layer) nor 1 (map).
constexpr const char* kNotHandledText = "CMainViewMap::CreateNewMapElement() : case not handled yet.";
// The open-file dialog hands its selection over in a buffer of this many characters.
constexpr size_t kFileNameBufferSize = 1000;
// Only the starting value put before the user by AskLayerSize; a layer never gets it without that
// question being confirmed.
constexpr LayerSize kInitialLayerSize{32, 32};

// Characters the selection takes in the dialog's buffer: the directory and each name, every one
// followed by a NUL, plus the closing NUL (a single file is its full path and a NUL).
size_t SelectionBufferLength(const std::vector<std::string>& paths)
{
    // One file has no separate directory entry, so its full path and one NUL are the whole
    // selection.
    if (paths.size() == 1) return paths[0].size() + 1;
    size_t length = 1;
    for (const std::string& path : paths) {
        const size_t slash = path.find_last_of('/');
        length += path.size() - (slash == std::string::npos ? 0 : slash + 1) + 1;
    }
    // The directory is taken from the first path, so the list must not be empty; ImportTiles
    // returns before this on an empty one. Example: /a/b.pcx and /a/cd.pcx give 1 for the closing
    // NUL, 5 + 1 and 6 + 1 for the names, 2 + 1 for the directory, 17 in all.
    const size_t slash = paths.front().find_last_of('/');
    return length + (slash == std::string::npos ? 0 : slash) + 1;
}

// Layers and maps are found by their names: an empty one typed by the user is refused, saying so
// with refusal. (Names given by the caller are taken as they are: a workspace written by an earlier
// version may hold an empty one, and its content must still load.)
bool IsName(const std::string& name, const char* refusal)
{
    if (!name.empty()) return true;
    GetMessageService().ShowText(refusal);
    return false;
}

} // namespace

CMapPageLogic::CMapPageLogic() = default;

CMapPageLogic::~CMapPageLogic() = default;

// ---------------------------------------------------------------------------------------------
// Reset, creation, import

void CMapPageLogic::ResetMapEditor()
{
    ResetTrees();
    SelectTileSet(-1);
    // With -1 this resets the element kind and posts the notice but leaves the g_activeLayer
    // pointer alone; RemoveAllMapLayers below is what clears it.
    SelectLayer(-1);
    SelectMap(-1);
    SetTileSize(8);
    RemoveAllTileSets();
    RemoveAllMapLayers();
    RemoveAllTileMaps();
    SelectBrush(-1);
    // The snapshots belong to layers that are gone; a new layer of the same name starts afresh.
    g_layerSnapshotHistories.RemoveAll();
}

// Goes through the history so that the new layer can be undone. A missing name and a missing size
// are asked for separately, so a caller that gives only the name still depends on the size dialog.
CMapLayer* CMapPageLogic::CreateNewLayer(std::optional<std::string> name, std::optional<LayerSize> size)
{
    // The generated name is a suggestion for the dialog, which may overwrite it. A name from the
    // caller skips both the dialog and the check for an empty one.
    std::string layerName = name ? *name : MakeUniqueLayerName("Layer");
    if (!name && (!AskNewLayerName(&layerName) || !IsName(layerName, "ERROR : A layer must have a name !")))
        return nullptr;
    LayerSize layerSize = size ? *size : kInitialLayerSize;
    if (!size && !AskLayerSize(&layerSize)) return nullptr;
    std::unique_ptr<CAddMapLayerCommand> command(
        new (std::nothrow) CAddMapLayerCommand(this, layerName, layerSize.width, layerSize.height, 1));
    if (!command) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Ownership changes only after Do succeeds; on failure the unique_ptr still holds the command
    // and destroys it on return.
    if (!GetWorkspaceHistory().Do(command.get(), 1)) return nullptr;
    command.release(); // the history keeps it
    // Takes the last layer in the registry as the new one, so this relies on the command leaving
    // its layer at the end of the list.
    return GetMapLayer(GetMapLayerCount() - 1);
}

// Works on the registry directly instead of through a command, and so has to undo its own steps
// when a later one fails.
CTileMap* CMapPageLogic::CreateNewMap(std::optional<std::string> name)
{
    std::string mapName = name ? *name : MakeUniqueMapName("Map");
    if (!name && (!AskNewMapName(&mapName) || !IsName(mapName, "ERROR : A map must have a name !"))) return nullptr;
    std::unique_ptr<CTileMap> map(new (std::nothrow) CTileMap());
    if (!map) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Checked for names from the caller as well as typed ones, because maps are looked up by name
    // and a second one with the same name would be ambiguous.
    if (FindTileMapIndex(mapName.c_str()) != -1) {
        GetMessageService().ShowString(IDS_MAP_EXISTS);
        return nullptr;
    }
    // The registry is told that it owns the map while the unique_ptr still does; the release below
    // must follow a successful add at once, or the map would be destroyed twice.
    if (!map->SetName(mapName.c_str()) || !AddTileMap(map.get(), true)) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    CTileMap* added = map.release();
    if (!AddTreeItem(MapTree::AvailableMaps, mapName.c_str())) {
        // Without a tree item the user could not reach the map, so it is taken out of the registry
        // again before giving null.
        RemoveTileMap(added);
        return nullptr;
    }
    MarkWorkspaceModified();
    SelectMap(GetTileMapCount() - 1);
    return added;
}

// Cancelling the first question returns without a repaint. After an answer the page is repainted
// even if the creation itself was cancelled or failed.
void CMapPageLogic::CreateNewMapElement()
{
    int32_t choice = 0;
    if (!AskLayerOrMap(&choice)) return;
    switch (choice) {
    case 0:
        CreateNewLayer(std::nullopt, std::nullopt);
        break;
    case 1:
        CreateNewMap(std::nullopt);
        break;
    default:
        GetMessageService().ShowText(kNotHandledText);
        break;
    }
    Invalidate(true);
}

// A given path skips the dialog and its length limit, and leaves the workspace's modified state
// alone.
bool CMapPageLogic::ImportTiles(const char* path)
{
    std::vector<std::string> paths;
    if (path) {
        paths.emplace_back(path);
    } else {
        FileDialogRequest request;
        request.title = "Select picture file(s).";
        request.filter = "PCX pictures (*.pcx);;All Files (*)";
        request.initialName = "*.pcx";
        paths = GetFileDialogService().AskOpenFiles(request, true);
        if (paths.empty()) return false;
        // Exactly 1000 characters still pass, closing NUL included; a longer selection is refused
        // whole, before a single file is imported.
        if (SelectionBufferLength(paths) > kFileNameBufferSize) {
            GetMessageService().ShowText("Too many files selected at once: their names must fit in 1000 characters. "
                                         "Please import fewer files at a time.");
            return false;
        }
    }
    const int32_t countBefore = GetTileSetCount();
    // Called with the index of a tile set in the registry: lists its name among the available
    // tiles, then selects it. Returning false reports that the tree item could not be added.
    const bool result = ImportTileSetFiles(paths, [this](int32_t index) {
        CTileSet* tileSet = GetTileSet(index);
        const CStringBuf name = tileSet ? tileSet->GetName() : CStringBuf();
        const char* text = name.TextOrEmpty();
        if (!AddTreeItem(MapTree::AvailableTiles, text)) return false;
        SelectTileSetByName(text);
        return true;
    });
    // Compares counts instead of using result, so that an import that reports failure after adding
    // some of the files still marks the workspace as modified.
    if (!path && GetTileSetCount() != countBefore) MarkWorkspaceModified();
    return result;
}

// The tests run in order and stop at the first failure, so the tile set is added only once it has
// its missing-picture state. Unlike an import, this does not select the new set.
bool CMapPageLogic::KeepMissingTiles(const char* fileName)
{
    std::unique_ptr<CTileSet> tileSet(new (std::nothrow) CTileSet());
    if (!tileSet || !tileSet->MakeMissing(fileName) || !AddTileSet(tileSet.get(), true)) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return false;
    }
    const CStringBuf name = tileSet.release()->GetName();
    return AddTreeItem(MapTree::AvailableTiles, name.TextOrEmpty());
}

// Turns the name into an index for SelectTileSet. An unknown name shows a message and leaves the
// current selection as it was, without posting a notice.
void CMapPageLogic::SelectTileSetByName(const char* name)
{
    const int32_t index = FindTileSetIndex(name);
    if (index == -1) {
        GetMessageService().ShowString(IDS_FILE_MISSING);
        return;
    }
    SelectTileSet(index);
}

// False covers four cases: no active layer, a cancelled dialog, no memory, and a command that the
// history could not carry out.
bool CMapPageLogic::ChangeActiveLayerSize()
{
    if (!g_activeLayer) return false;
    // The dialog starts from the present size, so confirming it unchanged asks for the same width
    // and height.
    LayerSize size{g_activeLayer->GetWidth(), g_activeLayer->GetHeight()};
    int32_t anchor = 0;
    if (!AskCanvasSize(&size, &anchor)) return false;
    // Made after the dialog has been answered, so the wait covers the resizing and not the time
    // the user takes to choose.
    CWaitCursor wait;
    std::unique_ptr<CChangeLayerSizeCommand> command(
        new (std::nothrow) CChangeLayerSizeCommand(this, g_activeLayer->GetName(), anchor, size.width, size.height, 1));
    if (!command) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return false;
    }
    if (!GetWorkspaceHistory().Do(command.get(), 1)) return false;
    command.release();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Selection setters and notices

void CMapPageLogic::SelectTileSet(int index)
{
    // An index without a tile set leaves g_currentTileSet as it is; only the notice says -1, so
    // panes learn that nothing is selected.
    if (CTileSet* tileSet = GetTileSet(index)) {
        g_currentTileSet = tileSet;
    } else {
        index = -1;
    }
    PostNotice(WM_MAP_TILESET_SELECTED, index, 0);
}

// The element kind follows the latest call to SelectLayer or SelectMap: selecting a layer after a
// map makes the layer the current element while g_currentMap stays set.
void CMapPageLogic::SelectLayer(int index)
{
    if (CMapLayer* layer = GetMapLayer(index)) {
        g_activeLayer = layer;
        g_currentElementKind = kMapElementLayer;
    } else {
        index = -1;
        g_currentElementKind = kMapElementNone;
    }
    PostNotice(WM_MAP_LAYER_SELECTED, index, 0);
}

void CMapPageLogic::SelectMap(int index)
{
    if (CTileMap* map = GetTileMap(index)) {
        g_currentMap = map;
        g_currentElementKind = kMapElementMap;
    } else {
        index = -1;
        g_currentElementKind = kMapElementNone;
    }
    PostNotice(WM_MAP_MAP_SELECTED, index, 0);
}

// Posts only when map, field and entry all exist; otherwise nothing is sent, not even a -1. The
// entry is not stored in a global, so the notice is its only trace.
void CMapPageLogic::SelectEntry(int mapIndex, int packedFieldAndEntry)
{
    // Unsigned, so that the shift brings in zeros and the field stays within 0 to 65535. Example:
    // 0x00020005 is field 2, entry 5.
    const uint32_t packed = uint32_t(packedFieldAndEntry);
    const CTileMap* map = GetTileMap(mapIndex);
    const CMapField* field = map ? map->GetField(int32_t(packed >> 16)) : nullptr;
    if (field && field->GetEntry(int32_t(packed & 0xFFFF))) PostNotice(WM_MAP_ENTRY_SELECTED, mapIndex, packedFieldAndEntry);
}

// Stores the size without checking it and posts the notice even when the value has not changed.
void CMapPageLogic::SetTileSize(int size)
{
    g_tileSize = size;
    PostNotice(WM_MAP_TILE_SIZE_CHANGED, size, 0);
}

void CMapPageLogic::NotifyLayerChanged(int layerIndex)
{
    PostNotice(WM_MAP_LAYER_CHANGED, layerIndex, 0);
}

void CMapPageLogic::NotifyLayerName(int layerIndex, const CStringBuf names[2])
{
    SendNotice(WM_MAP_LAYER_NAME_CHANGED, layerIndex, names);
}

void CMapPageLogic::NotifyMapName(int mapIndex, const CStringBuf names[2])
{
    SendNotice(WM_MAP_MAP_NAME_CHANGED, mapIndex, names);
}

// Appends to m_notices in call order; the false marks the notice as posted, as opposed to the true
// that SendNotice records.
void CMapPageLogic::PostNotice(int32_t message, int32_t wParam, int32_t lParam)
{
    m_notices.push_back({message, wParam, lParam, false, {}, {}});
}

// Reads names[0] and names[1], so the caller must pass two elements. The names have fields of
// their own in the record and lParam stays 0.
void CMapPageLogic::SendNotice(int32_t message, int32_t wParam, const CStringBuf names[2])
{
    m_notices.push_back({message, wParam, 0, true, names[0].TextOrEmpty(), names[1].TextOrEmpty()});
}

// Counts each request; whether the background should be erased is ignored.
void CMapPageLogic::Invalidate(bool)
{
    ++m_invalidateCount;
}

// ---------------------------------------------------------------------------------------------
// Trees

bool CMapPageLogic::AddLayerItem(const char* name)
{
    return AddTreeItem(MapTree::AvailableLayers, name);
}

bool CMapPageLogic::RemoveLayerItem(const char* name)
{
    return RemoveTreeItem(MapTree::AvailableLayers, name);
}

bool CMapPageLogic::RenameLayerItem(const char* oldName, const char* newName)
{
    return RenameTreeItem(MapTree::AvailableLayers, oldName, newName);
}

bool CMapPageLogic::RenameMapItem(const char* oldName, const char* newName)
{
    return RenameTreeItem(MapTree::AvailableMaps, oldName, newName);
}

// Gives the live list in insertion order, not a copy: later additions, removals and a reset show
// through the reference.
const std::vector<std::string>& CMapPageLogic::TreeItems(MapTree tree) const
{
    return m_treeItems[size_t(tree)];
}

// Does not look for duplicates, so equal names give separate items. A null text is stored as an
// empty one, which is also how removal and renaming look it up.
bool CMapPageLogic::AddTreeItem(MapTree tree, const char* text)
{
    m_treeItems[size_t(tree)].emplace_back(text ? text : "");
    return true;
}

// Removes the first exact match only: from A, B, A, removing A leaves B, A. False when no item has
// the text.
bool CMapPageLogic::RemoveTreeItem(MapTree tree, const char* text)
{
    std::vector<std::string>& items = m_treeItems[size_t(tree)];
    auto found = std::find(items.begin(), items.end(), text ? text : "");
    if (found == items.end()) return false;
    items.erase(found);
    return true;
}

// The first match keeps its place in the list. The new text is not compared with the other items,
// so keeping names unique is up to the caller.
bool CMapPageLogic::RenameTreeItem(MapTree tree, const char* oldText, const char* newText)
{
    std::vector<std::string>& items = m_treeItems[size_t(tree)];
    auto found = std::find(items.begin(), items.end(), oldText ? oldText : "");
    if (found == items.end()) return false;
    *found = newText ? newText : "";
    return true;
}

// Empties each list but keeps the lists themselves, since they are indexed by MapTree value.
void CMapPageLogic::ResetTrees()
{
    for (std::vector<std::string>& items : m_treeItems) items.clear();
}

// ---------------------------------------------------------------------------------------------
// Maps menu

namespace {

// Pairs a menu command with the value it stands for, so that HandleCommand and UpdateCommand work
// from the same tables and cannot disagree on a value.
struct SizeCommand
{
    int32_t command;
    // A tile size, a brush grip or a view mode, depending on the table.
    int32_t size;
};
constexpr SizeCommand kTileSizeCommands[] = {
    {kCmdTileSize8, 8}, {kCmdTileSize16, 16}, {kCmdTileSize32, 32}, {kCmdTileSize64, 64}};
constexpr SizeCommand kGripCommands[] = {
    {kCmdGripTopLeft, kBrushGripTopLeft}, {kCmdGripCenter, kBrushGripCenter}, {kCmdGripBottomRight, kBrushGripBottomRight}};
constexpr SizeCommand kModeCommands[] = {{kCmdPaintMode, kModePaint}, {kCmdCutMode, kModeCut}, {kCmdClearMode, kModeClear}};

// Linear search that gives null for a command not in the table, which lets callers test and use
// the result in one if.
const SizeCommand* FindIn(const SizeCommand* begin, const SizeCommand* end, int32_t command)
{
    const SizeCommand* found = std::find_if(begin, end, [command](const SizeCommand& c) { return c.command == command; });
    return found == end ? nullptr : found;
}

// Takes the length from the array type, so a table can grow without its callers changing.
template <size_t N>
const SizeCommand* FindIn(const SizeCommand (&table)[N], int32_t command)
{
    return FindIn(table, table + N, command);
}

} // namespace

// True means that the command is known, not that it succeeded: a cancelled import or layer
// creation still gives true. The tables are tried first, then the single commands.
bool CMapPageLogic::HandleCommand(int32_t commandId)
{
    if (const SizeCommand* tileSize = FindIn(kTileSizeCommands, commandId)) {
        SetTileSize(tileSize->size);
        return true;
    }
    if (const SizeCommand* grip = FindIn(kGripCommands, commandId)) {
        g_brushGrip = grip->size;
        Invalidate(false);
        return true;
    }
    if (FindIn(kModeCommands, commandId) || commandId == kCmdChangeLayerSize) {
        MapViewCommand(commandId);
        return true;
    }
    switch (commandId) {
    case kCmdImportTiles:
        ImportTiles(nullptr);
        return true;
    case kCmdCreateLayer:
        CreateNewLayer(std::nullopt, std::nullopt);
        return true;
    case kCmdCreateMap:
        CreateNewMap(std::nullopt);
        return true;
    case kCmdMirrorHorizontally:
    case kCmdMirrorVertically:
        // Without a brush there is nothing to mirror, yet the command counts as handled and the
        // page is repainted.
        if (g_currentBrush) {
            if (commandId == kCmdMirrorHorizontally) {
                g_currentBrush->MirrorHorizontally();
            } else {
                g_currentBrush->MirrorVertically();
            }
        }
        Invalidate(false);
        return true;
    case kCmdViewMapPalette:
        CurrentMapTreeCommand(commandId);
        return true;
    default:
        return false;
    }
}

// Recognizes the same commands as HandleCommand, so one added there needs a branch here too. For
// an unknown command it returns false and leaves both outputs untouched; either pointer may be
// null. Example: with g_tileSize at 16, kCmdTileSize16 comes out enabled and checked,
// kCmdTileSize8 enabled and unchecked.
bool CMapPageLogic::UpdateCommand(int32_t commandId, bool* enabled, bool* checked)
{
    bool isEnabled = true;
    bool isChecked = false;
    if (const SizeCommand* tileSize = FindIn(kTileSizeCommands, commandId)) {
        isChecked = g_tileSize == tileSize->size;
    } else if (const SizeCommand* grip = FindIn(kGripCommands, commandId)) {
        isChecked = g_brushGrip == grip->size;
    } else if (const SizeCommand* mode = FindIn(kModeCommands, commandId)) {
        // Both the modes and the size change act on a layer, so they are disabled until one is
        // active.
        isEnabled = g_activeLayer != nullptr;
        isChecked = GetMapViewMode() == mode->size;
    } else if (commandId == kCmdChangeLayerSize) {
        isEnabled = g_activeLayer != nullptr;
    } else if (commandId == kCmdViewMapPalette) {
        isEnabled = g_currentMap != nullptr;
    } else if (commandId != kCmdImportTiles && commandId != kCmdCreateLayer && commandId != kCmdCreateMap &&
               commandId != kCmdMirrorHorizontally && commandId != kCmdMirrorVertically) {
        // Reached only by an id that matched no table and no single command; the ones excluded in
        // the condition above stay enabled and unchecked.
        return false;
    }
    if (enabled) *enabled = isEnabled;
    if (checked) *checked = isChecked;
    return true;
}

// The result of ChangeActiveLayerSize is dropped, so HandleCommand reports the command as handled
// even when the dialog is cancelled.
void CMapPageLogic::MapViewCommand(int32_t commandId)
{
    if (const SizeCommand* mode = FindIn(kModeCommands, commandId)) {
        SetMapViewMode(mode->size);
    } else if (commandId == kCmdChangeLayerSize) {
        ChangeActiveLayerSize();
    }
}

void CMapPageLogic::CurrentMapTreeCommand(int32_t)
{
    // The map's palette has no view: the command is accepted and does nothing.
}

void CMapPageLogic::SetMapViewMode(int32_t mode)
{
    // Choosing the present mode again must not reach SelectBrush below, which would cost the user
    // the current brush.
    if (mode == m_mapViewMode) return;
    m_mapViewMode = mode;
    SelectBrush(-1);
    Invalidate(false);
}

// ---------------------------------------------------------------------------------------------
// Dialogs: headless, every one is cancelled.

bool CMapPageLogic::AskLayerOrMap(int32_t*)
{
    // Makes CreateNewMapElement return at once, before anything is created or repainted.
    return false;
}

bool CMapPageLogic::AskNewLayerName(std::string*)
{
    // Leaves the suggested name untouched; CreateNewLayer gives null unless its caller supplied a
    // name.
    return false;
}

bool CMapPageLogic::AskNewMapName(std::string*)
{
    return false;
}

bool CMapPageLogic::AskLayerSize(LayerSize*)
{
    // Also stops CreateNewLayer when a name was given but no size.
    return false;
}

bool CMapPageLogic::AskCanvasSize(LayerSize*, int32_t*)
{
    // ChangeActiveLayerSize then returns false before it makes a command, so the history stays as
    // it was.
    return false;
}
