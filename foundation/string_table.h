#pragma once
#include <cstddef>
#include <cstdint>

// The program's string table: every user-interface text that is referred to by number. Message
// boxes, popup menus and tree labels load their texts from here with LoadText.
enum StringId : uint32_t {
    // Document template: newline-separated window title, document name, new-file base name,
    // filter name, filter extension, file type identifier and file type name.
    IDS_DOCUMENT_TEMPLATE = 128,
    IDS_OLE_INIT_FAILED = 129,

    IDS_CREATE_SPRITE_ANIMATION = 32773,
    IDS_ADD_ANIMATION_CATEGORY = 32774,
    IDS_CONFIRM_RESET = 32775,
    IDS_DISPLAY_GRID = 32776,
    IDS_IMPORT_NEW_TILES = 32777,
    IDS_CREATE_NEW_LAYER = 32779,
    IDS_CREATE_NEW_MAP = 32780,
    IDS_INSERT_SET_SPEED = 32781,
    IDS_CURRENT_MAP_PREFIX = 32782,
    IDS_CURRENT_MAP_NONE = 32783,
    IDS_USED_LAYERS_FIELD = 32784,
    IDS_ATTACHED_ELEMENTS = 32785,
    IDS_MAP_PALETTE = 32786,
    IDS_VIEW_MAP_PALETTE = 32787,
    IDS_SET_ACTIVE_LAYER = 32793,

    // Popup menu of the map-and-layers view.
    IDS_PAINT_MODE = 32794,
    IDS_CUT_MODE = 32795,
    IDS_CLEAR_MODE = 32796,
    IDS_CHANGE_LAYER_SIZE = 32797,
    IDS_INSERT_LINE_UNDER_CURSOR = 32798,
    IDS_INSERT_COLUMN_UNDER_CURSOR = 32799,
    IDS_DELETE_LINE_UNDER_CURSOR = 32800,
    IDS_DELETE_COLUMN_UNDER_CURSOR = 32801,

    IDS_APP_TITLE = 57344,

    IDS_CANT_CREATE_VIEWS = 61204,
    IDS_NOT_ENOUGH_MEMORY = 61205,
    IDS_CANT_CREATE_FRAME = 61206,
    IDS_CANT_IMPORT_SPRITES = 61208,
    IDS_CANT_CREATE_DROP_TARGET = 61209,
    IDS_CANT_DROP_CONTENT = 61210,
    IDS_CANT_REMOVE_FRAMES = 61211,
    IDS_CANT_PLAY_ANIMATION = 61212,
    IDS_ANIMATION_EXISTS = 61213,
    IDS_ANIMATION_MISSING = 61214,
    IDS_CANT_CREATE_POPUP_MENU = 61215,
    IDS_CANT_CREATE_GLOBAL_CATEGORY = 61216,
    IDS_CANT_UPDATE_VIEW = 61217,
    IDS_CANT_CREATE_IMAGE_LIST = 61218,
    IDS_NO_PARAMETERS = 61219,
    IDS_CANT_EXECUTE_COMMAND = 61220,
    IDS_CANT_LOAD_TILES = 61221,
    IDS_FILE_MISSING = 61222,
    IDS_LAYER_EXISTS = 61223,
    IDS_LAYER_MISSING = 61224,
    IDS_CANT_INIT_DIRECTX = 61225,
    IDS_CANT_ADD_VIEWPORT = 61227,
    IDS_MAP_EXISTS = 61228,
    IDS_MAP_MISSING = 61229,
    IDS_CANT_LINK_LAYER_TO_MAP = 61230,
    IDS_NO_FIELD_IN_MAP = 61231,
    IDS_CANT_ADD_TREE_ITEM = 61232,
    IDS_BACKUP_FAILED_SAVE_ANYWAY = 61233,
    IDS_CANT_CREATE_LAYER = 61234,
    IDS_CANT_CREATE_MAP = 61235,
    IDS_CANT_LOAD_DLL = 61236,
    IDS_NO_PLUGIN_ENTRY_POINT = 61237,
    IDS_PLUGIN_NULL_DESCRIPTOR = 61238,
    IDS_CANT_GET_PLUGIN_INFO = 61239,
    IDS_PLUGIN_TOO_RECENT = 61240,
    IDS_CANT_EXPORT_DATA = 61241,
    IDS_PLUGIN_CREATE_OBJECT_NULL = 61242,
    IDS_CANT_INSERT_LINE = 61243,
    IDS_CANT_DELETE_LINE = 61244,
    IDS_CANT_INSERT_COLUMN = 61245,
    IDS_CANT_DELETE_COLUMN = 61246,
    IDS_CANT_SET_ACTIVE_LAYER = 61247,
    IDS_CANT_LOAD_MAP_TREE_BITMAPS = 61248,
    IDS_CANT_ADD_BITMAP_TO_IMAGE_LIST = 61249,
    IDS_CANT_COPY_LAYER = 61250,
    IDS_CANT_LOAD_BITMAP = 61251,
    IDS_BITMAP_256_COLORS_HINT = 61252,

    // The framework's question before a modified workspace is replaced; %1 is the document name.
    IDS_SAVE_CHANGES = 61699,
};

struct StringTableEntry
{
    uint32_t id;
    const char* text;
};

// Size of the shared buffer LoadText fills, terminating NUL included.
constexpr size_t kLoadTextBufferSize = 1024;

// Copies the text of string id into one process-wide buffer of kLoadTextBufferSize characters and
// returns the buffer (an unknown id gives the empty text). Every call overwrites the buffer: a
// caller that needs two texts at once copies the first before loading the second.
const char* LoadText(uint32_t id);

// The text of string id in the table itself, or null for an unknown id.
const char* FindStringText(uint32_t id);

// The whole table, in ascending id order.
const StringTableEntry* StringTableBegin();
const StringTableEntry* StringTableEnd();
