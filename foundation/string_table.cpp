/*
 * Keeps the interface texts in one constant array of id and text pairs and finds them by a linear
 * search. FindStringText hands out a pointer into that array, while LoadText goes through the same
 * search and copies what it finds into a shared buffer. The begin and end functions expose the
 * array itself for callers that walk it. The buffer is the only state that changes here, so a text
 * from LoadText lasts until the next call, whereas one from FindStringText lasts as long as the
 * program.
 */
#include "foundation/string_table.h"

#include <cstring>
#include <iterator>

namespace {

// Ascending by id. Texts are Windows-1252 where they leave ASCII (none do today).
const StringTableEntry kStringTable[] = {
    {IDS_DOCUMENT_TEMPLATE,
     "2D Quillmere\n\nQuillmere\nQuillmere Workspaces (*.qmws)\n.qmws\nQuillmere.Document\nQuillmere Document"},
    {IDS_OLE_INIT_FAILED, "Can't initialize OLE. Check that you have the correct library versions."},

    {IDS_CREATE_SPRITE_ANIMATION, "Create new sprite animation...\t(Ctrl+N)"},
    {IDS_ADD_ANIMATION_CATEGORY, "Add new animation category..."},
    {IDS_CONFIRM_RESET, "Do you really want to reset ?"},
    {IDS_DISPLAY_GRID, "Display Grid\tG"},
    {IDS_IMPORT_NEW_TILES, "Import new tiles..."},
    {IDS_CREATE_NEW_LAYER, "Create new layer..."},
    {IDS_CREATE_NEW_MAP, "Create new map..."},
    {IDS_INSERT_SET_SPEED, "Insert <SetSpeed> command..."},
    {IDS_CURRENT_MAP_PREFIX, "Current Map : "},
    {IDS_CURRENT_MAP_NONE, "Current Map : None"},
    {IDS_USED_LAYERS_FIELD, "Used layers : Field"},
    {IDS_ATTACHED_ELEMENTS, "Attached elements"},
    {IDS_MAP_PALETTE, "Map's palette"},
    {IDS_VIEW_MAP_PALETTE, "View map's palette"},
    {IDS_SET_ACTIVE_LAYER, "Set as active layer"},

    {IDS_PAINT_MODE, "Paint mode\tF5"},
    {IDS_CUT_MODE, "Cut mode\tF6"},
    {IDS_CLEAR_MODE, "Clear mode\tF7"},
    {IDS_CHANGE_LAYER_SIZE, "Change layer size..."},
    {IDS_INSERT_LINE_UNDER_CURSOR, "Insert line under cursor\tL"},
    {IDS_INSERT_COLUMN_UNDER_CURSOR, "Insert column under cursor\tC"},
    {IDS_DELETE_LINE_UNDER_CURSOR, "Delete line under cursor\tShift+L"},
    {IDS_DELETE_COLUMN_UNDER_CURSOR, "Delete column under cursor\tShift+C"},

    {IDS_APP_TITLE, "Quillmere"},

    {IDS_CANT_CREATE_VIEWS, "ERROR : Can't create Quillmere Views !"},
    {IDS_NOT_ENOUGH_MEMORY, "ERROR : Not enough memory"},
    {IDS_CANT_CREATE_FRAME, "ERROR : Unable to create frame"},
    {IDS_CANT_IMPORT_SPRITES, "ERROR : Can't import sprites"},
    {IDS_CANT_CREATE_DROP_TARGET, "ERROR : Unable to create OLE DropTarget"},
    {IDS_CANT_DROP_CONTENT, "ERROR : Can't drop content !"},
    {IDS_CANT_REMOVE_FRAMES, "ERROR : Can't remove frames"},
    {IDS_CANT_PLAY_ANIMATION, "ERROR : Can't play animation"},
    {IDS_ANIMATION_EXISTS, "ERROR : An animation with this name already exist !"},
    {IDS_ANIMATION_MISSING, "ERROR : This animation doesn't exist !"},
    {IDS_CANT_CREATE_POPUP_MENU, "ERROR : Cannot create popup menu !"},
    {IDS_CANT_CREATE_GLOBAL_CATEGORY, "ERROR : Cannot create global category"},
    {IDS_CANT_UPDATE_VIEW, "ERROR : Cannot update view !"},
    {IDS_CANT_CREATE_IMAGE_LIST, "ERROR : Cannot create ImageList"},
    {IDS_NO_PARAMETERS, "No parameters."},
    {IDS_CANT_EXECUTE_COMMAND, "ERROR : Can't execute command"},
    {IDS_CANT_LOAD_TILES, "ERROR : Can't load tiles"},
    {IDS_FILE_MISSING, "ERROR : This file doesn't exist"},
    {IDS_LAYER_EXISTS, "ERROR : A Layer with this name already exist !"},
    {IDS_LAYER_MISSING, "ERROR : This layer doesn't exist !"},
    {IDS_CANT_INIT_DIRECTX, "ERROR : Can't initialize DirectX."},
    {IDS_CANT_ADD_VIEWPORT, "ERROR : Can't add viewport"},
    {IDS_MAP_EXISTS, "ERROR : A Map with this name already exist !"},
    {IDS_MAP_MISSING, "ERROR : This map doesn't exist !"},
    {IDS_CANT_LINK_LAYER_TO_MAP, "ERROR : Can't link layer to map."},
    {IDS_NO_FIELD_IN_MAP, "ERROR : No field in map !"},
    {IDS_CANT_ADD_TREE_ITEM, "ERROR : Can't add item in tree view"},
    {IDS_BACKUP_FAILED_SAVE_ANYWAY, "ERROR : Can't create backup file ! Save anyway ?"},
    {IDS_CANT_CREATE_LAYER, "ERROR : Can't create layer"},
    {IDS_CANT_CREATE_MAP, "ERROR : Can't create map"},
    {IDS_CANT_LOAD_DLL, "ERROR : Can't load DLL"},
    {IDS_NO_PLUGIN_ENTRY_POINT, "ERROR : Can't find ''GetPluginDescriptor'' function in plugin file"},
    {IDS_PLUGIN_NULL_DESCRIPTOR, "ERROR : Plugin returned NULL descriptor"},
    {IDS_CANT_GET_PLUGIN_INFO, "ERROR : Can't get plugin informations"},
    {IDS_PLUGIN_TOO_RECENT, "ERROR : Plugin version is more recent than the application ! Please update."},
    {IDS_CANT_EXPORT_DATA, "ERROR : Can't export data"},
    {IDS_PLUGIN_CREATE_OBJECT_NULL, "ERROR : CQMPluginDescriptor::CreateObject() returned NULL"},
    {IDS_CANT_INSERT_LINE, "ERROR : Can't insert line"},
    {IDS_CANT_DELETE_LINE, "ERROR : Can't delete line"},
    {IDS_CANT_INSERT_COLUMN, "ERROR : Can't insert column"},
    {IDS_CANT_DELETE_COLUMN, "ERROR : Can't delete column"},
    {IDS_CANT_SET_ACTIVE_LAYER, "ERROR : Can't set active layer"},
    {IDS_CANT_LOAD_MAP_TREE_BITMAPS, "ERROR : Can't load map tree view's bitmaps"},
    {IDS_CANT_ADD_BITMAP_TO_IMAGE_LIST, "ERROR : Can't add bitmap into image list"},
    {IDS_CANT_COPY_LAYER, "ERROR : Can't copy layer"},
    {IDS_CANT_LOAD_BITMAP, "ERROR : Can't load bitmap"},
    {IDS_BITMAP_256_COLORS_HINT, "Check that your bitmap uses 256 colors max."},

    {IDS_SAVE_CHANGES, "Save changes to %1?"},
};

// Static storage keeps the pointer that LoadText returns valid after the call; only the characters
// behind it change.
char g_loadTextBuffer[kLoadTextBufferSize];

} // namespace

// Nothing is copied or cut, so the result is the full text. The null result also tells an unknown
// id from an entry whose text is empty, which LoadText cannot do.
const char* FindStringText(uint32_t id)
{
    // The first match wins, so a second entry with the same id would not be found. The search does
    // not rely on the ascending order. An id in a gap of the numbering, such as 32778, is compared
    // with every entry and ends in the null below.
    for (const StringTableEntry& entry : kStringTable)
        if (entry.id == id) return entry.text;
    return nullptr;
}

// The copy pads the rest of the buffer with zeros, so no tail of a longer earlier text remains:
// "Quillmere" writes 9 characters and then 1014 zeros.
const char* LoadText(uint32_t id)
{
    const char* text = FindStringText(id);
    // The copy needs a real string, as reading from null is undefined. The empty text also wipes
    // the previous one, so an unknown id does not show the last text loaded.
    if (!text) text = "";
    // Longer texts are cut to the buffer, as a resource string loader does.
    std::strncpy(g_loadTextBuffer, text, kLoadTextBufferSize - 1);
    // strncpy writes no terminator when the source fills the whole count. A text of 1500
    // characters leaves 1023 of them at indexes 0 to 1022, and this puts the NUL at 1023.
    g_loadTextBuffer[kLoadTextBufferSize - 1] = '\0';
    return g_loadTextBuffer;
}

// With StringTableEnd this forms a half-open range taken from the array itself, so an added entry
// needs no count updated.
const StringTableEntry* StringTableBegin()
{
    return std::begin(kStringTable);
}

// Points one past the last entry: a bound to compare with, not an entry to read.
const StringTableEntry* StringTableEnd()
{
    return std::end(kStringTable);
}
