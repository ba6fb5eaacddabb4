// Quillmere export plugins: the interface between the editor and a plugin library.
//
// This header is all a plugin author needs; it includes only the C and C++ standard library.
//
// Writing a plugin
// ----------------
// A plugin is a shared library (.so) that exports one C function, GetPluginDescriptor, returning a
// descriptor that lives as long as the library (a static object is the usual choice). The
// descriptor names the plugin, says its type (0, an exporter) and the interface version it was
// written for (QM_PLUGIN_VERSION), and makes exporter objects. The editor asks the exporter for its
// file extension and file-dialog filter, asks the user for a target file, then calls Export with
// that path and a host object through which the plugin reads tile sets, layers and maps. Everything
// the host hands out (pixels, palettes, layer lines) stays valid until Export returns; nothing may
// be kept beyond it. The editor calls the plugin on its user-interface thread only, in a process
// forked from the editor for the purpose: the plugin sees the editor's memory as it was at the
// fork, and whatever it leaves behind (memory, static state) ends with that process. An exception
// thrown out of any routine, a crash or an exit fails the export without harming the editor.
//
//     #include "plugin_interface.h"
//     using namespace QmPlugin;
//
//     class CMyExporter final : public CQMExporter {
//     public:
//         const char* GetExtension() override { return "dat"; }
//         const char* GetFilter() override { return "Game data (*.dat)|*.dat|All Files (*.*)|*.*||"; }
//         bool Export(const char* path, CQMHost* host) override { ... return true; }
//     };
//
//     class CMyDescriptor final : public CQMPluginDescriptor {
//     public:
//         const char* GetName() override { return "My exporter"; }
//         int32_t GetType() override { return QM_PLUGIN_TYPE_EXPORTER; }
//         CQMExporter* CreateObject() override { return new (std::nothrow) CMyExporter; }
//         void ReleaseObject(CQMExporter* exporter) override { delete static_cast<CMyExporter*>(exporter); }
//         int32_t GetVersion() override { return QM_PLUGIN_VERSION; }
//     };
//
//     QM_PLUGIN_EXPORT CQMPluginDescriptor* GetPluginDescriptor()
//     {
//         static CMyDescriptor descriptor;
//         return &descriptor;
//     }
//
// Build it with the same C++ compiler family as the editor (g++ or clang++ on Linux, C++17 or
// later), position independent, and hide everything but the entry point:
//
//     g++ -std=c++17 -O2 -fPIC -fvisibility=hidden -shared my_exporter.cpp -o my_exporter.so
//
// and put my_exporter.so in the Plugins/ folder beside the quillmere program (or in a folder
// inside it). File > "Export..." lists it; `qmtool plugins` shows what the editor reads from it.
//
// Reading the workspace
// ---------------------
// Tile sets, layers and maps are addressed by index from 0 to their count - 1. A layer is a grid of
// cells, each showing one 8x8-pixel block of a tile set (CMapCell below). A map is a list of fields,
// each a list of entries; an entry places a layer (by name) at a pixel offset and says whether it is
// visible. Fields are drawn in order and, inside a field, entries in order, later over earlier,
// black (palette entry whose colour is 0) being transparent. The editor draws a map as follows, and
// an exporter that wants the same picture does the same:
//   - a map's size in blocks is, over the entries of all its fields (hidden ones included, entries
//     naming no layer left out), the largest offset / 8 (rounded toward zero) + the layer's size;
//   - pixels whose index lies past the tile set's palette count draw black, so transparent;
//   - a block that reaches outside its tile set's picture draws nothing.
//
// Names inside records are CNameString objects: their text lives on the C heap (malloc/free), which
// editor and plugin share, so the editor can replace the text of a name in the plugin's record, and
// whichever side destroys a query's copy (queries are passed by value) releases its name's text.
// Construct records (and queries) in the plugin; a routine that fails returns false and leaves the
// record as it was. Export has no way to hand the editor a reason for a failure: write it to
// stderr, and the editor says the export failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#define QM_PLUGIN_EXPORT extern "C" __declspec(dllexport)
#else
#define QM_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// The interface version this header describes. The editor loads plugins whose GetVersion is at most
// this (a signed comparison).
#define QM_PLUGIN_VERSION 0x100
// The only plugin type the editor uses.
#define QM_PLUGIN_TYPE_EXPORTER 0

namespace QmPlugin {

// A name whose text is on the C heap. Laid out as a pointer to its virtual table (destructor only)
// followed by the pointer to its text.
class CNameString
{
public:
    CNameString() = default;
    explicit CNameString(const char* text) { Assign(text); }
    CNameString(const CNameString& other) { Assign(other.m_text); }
    CNameString& operator=(const CNameString& other)
    {
        if (this != &other) Assign(other.m_text);
        return *this;
    }
    virtual ~CNameString() { std::free(m_text); }

    // The text, or null when there is none.
    const char* Text() const { return m_text; }
    // Replaces the text with a copy of text (null: no text). False, keeping the old text, when
    // memory runs out.
    bool Assign(const char* text)
    {
        char* copy = nullptr;
        if (text) {
            const std::size_t size = std::strlen(text) + 1;
            copy = static_cast<char*>(std::malloc(size));
            if (!copy) return false;
            std::memcpy(copy, text, size);
        }
        std::free(m_text);
        m_text = copy;
        return true;
    }

private:
    char* m_text = nullptr;
};

// One cell of a layer: two little-endian 32-bit words.
//   word 0: bit 0 mirror X, bit 1 mirror Y, bits 2..17 tile-set index (0xFFFF: empty cell),
//           bits 18..30 source x in pixels;
//   word 1: bits 0..12 source y in pixels.
// The cell shows the 8x8 block of that tile set whose top-left pixel is (source x, source y),
// mirrored left to right and/or top to bottom.
struct CMapCell
{
    uint32_t word0;
    uint32_t word1;

    bool IsEmpty() const { return TileSetIndex() == 0xFFFF; }
    bool MirrorX() const { return (word0 & 1u) != 0; }
    bool MirrorY() const { return (word0 & 2u) != 0; }
    uint32_t TileSetIndex() const { return (word0 >> 2) & 0xFFFF; }
    uint32_t SourceX() const { return (word0 >> 18) & 0x1FFF; }
    uint32_t SourceY() const { return word1 & 0x1FFF; }
};

// A tile set (an 8-bit paletted picture).
struct CQMTileSetInfo
{
    CNameString filePath;     // the picture's full path
    const uint32_t* palette;  // paletteCount entries: red in bits 0-7, green 8-15, blue 16-23
    const uint8_t* pixels;    // one byte per pixel (a palette index), rows top down
    int32_t paletteCount;     // number of palette entries (low 16 bits used)
    int32_t width;            // in pixels
    int32_t height;           // in pixels
    int32_t pitch;            // bytes from one row to the next
};

// A layer.
struct CQMLayerInfo
{
    CNameString name;
    int32_t width;                  // in 8x8 blocks
    int32_t height;                 // in lines of blocks
    const CMapCell* const* lines;   // height pointers, each to width cells
};

// A map.
struct CQMMapInfo
{
    CNameString name;
    int32_t fieldCount;
};

// One entry of a map's field.
struct CQMEntryInfo
{
    uint8_t visible;   // 1 or 0
    int32_t x;         // offset in pixels inside the map
    int32_t y;
    CNameString layerName;
};

// Asks how many entries a field of a map holds.
struct CQMFieldQuery
{
    CNameString mapName;
    int32_t fieldIndex;
    int32_t* entryCount; // receives the count
};

// Asks for one entry of a field of a map.
struct CQMEntryQuery
{
    CNameString mapName;
    int32_t fieldIndex;
    int32_t entryIndex;
    CQMEntryInfo* entry; // receives the entry
};

// Made by the editor for one Export call; read the workspace through it.
class CQMHost
{
public:
    virtual int32_t GetTileSetCount() = 0;
    virtual bool GetTileSetInfo(int32_t index, CQMTileSetInfo* info) = 0;
    virtual int32_t GetLayerCount() = 0;
    // With two layers of that name, the later one (higher index).
    virtual bool GetLayerInfoByName(const CNameString* name, CQMLayerInfo* info) = 0;
    virtual bool GetLayerInfo(int32_t index, CQMLayerInfo* info) = 0;
    virtual int32_t GetMapCount() = 0;
    virtual bool GetMapInfo(int32_t index, CQMMapInfo* info) = 0;
    virtual bool GetFieldEntryCount(CQMFieldQuery query) = 0;
    virtual bool GetFieldEntryInfo(CQMEntryQuery query) = 0;

protected:
    ~CQMHost() = default;
};

// Made by CQMPluginDescriptor::CreateObject; does one export.
class CQMExporter
{
public:
    // The target file's extension, without its dot ("tmx").
    virtual const char* GetExtension() = 0;
    // The file dialog's filter: description and pattern pairs, each part followed by "|", the whole
    // ended by a second "|" ("Tiled maps (*.tmx)|*.tmx|All Files (*.*)|*.*||").
    virtual const char* GetFilter() = 0;
    // Writes the workspace that host shows to path; true on success.
    virtual bool Export(const char* path, CQMHost* host) = 0;

protected:
    ~CQMExporter() = default;
};

// What GetPluginDescriptor returns; lives as long as the library.
class CQMPluginDescriptor
{
public:
    virtual const char* GetName() = 0;
    virtual int32_t GetType() = 0;
    // A new exporter, or null.
    virtual CQMExporter* CreateObject() = 0;
    // Destroys an exporter made by CreateObject.
    virtual void ReleaseObject(CQMExporter* exporter) = 0;
    // The interface version the plugin was written for (QM_PLUGIN_VERSION).
    virtual int32_t GetVersion() = 0;

protected:
    ~CQMPluginDescriptor() = default;
};

} // namespace QmPlugin

// The entry point every plugin library exports.
extern "C" QmPlugin::CQMPluginDescriptor* GetPluginDescriptor();
// Its type, for the editor's dlsym.
typedef QmPlugin::CQMPluginDescriptor* (*QmGetPluginDescriptorFunction)();

// An entry point an exporter's library may export besides: an exporter that writes files beside
// the chosen one names them here, so that the editor can ask before any of them is replaced. After
// the user chose path, the editor calls it (when the library has it) with the exporter that is to
// export: it writes into buffer (size bytes) the path of every file the export to path would write,
// the chosen one included, each followed by a NUL, and returns how many bytes that takes (larger
// than size: nothing was written, call again with room for that many), or -1 when it cannot tell.
extern "C" int32_t GetExportTargets(QmPlugin::CQMExporter* exporter, const char* path, QmPlugin::CQMHost* host,
                                    char* buffer, int32_t size);
typedef int32_t (*QmGetExportTargetsFunction)(QmPlugin::CQMExporter* exporter, const char* path,
                                              QmPlugin::CQMHost* host, char* buffer, int32_t size);
