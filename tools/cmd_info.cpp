// qmtool info: opens a workspace through the editor's document, without a window, and lists what
// it holds: search directories, tile sets, layers, maps, the MetaSprites page's sheets, sprites,
// frames and animations, and the sections this version does not read. A workspace that loads only partly is listed as far as it loaded, and the status is 1.
#include "foundation/file_watch_list.h"
#include "mapeditor/map_field.h"
#include "mapeditor/map_layer.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/tile_map_registry.h"
#include "mapeditor/tile_set.h"
#include "mapeditor/tile_set_registry.h"
#include "spriteeditor/sprite_bank.h"
#include "tools/headless_workspace.h"
#include "tools/json_text.h"
#include "tools/sprite_work_info.h"
#include "tools/tool_command_registry.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const kSynopsis = "W.qmws [--json]";

// The text goes to stderr, so a script reading the listing from stdout gets nothing from a bad
// call; status 2 tells that apart from a failed load, which gives 1.
int Usage()
{
    std::fprintf(stderr, "Usage: qmtool info %s\n", kSynopsis);
    return 2;
}

struct TileSetInfo
{
    std::string fileName;
    std::string path; // empty when the file is no longer found
    bool missing = false; // not found when the workspace was opened: its cells are kept
    // Both sizes stay 0 for a missing tile set. The JSON still prints the zeros, while the text
    // listing leaves them out.
    unsigned width = 0;
    unsigned height = 0;
};

struct EntryInfo
{
    bool visible = true;
    int32_t x = 0;
    int32_t y = 0;
    std::string layer;
    bool layerExists = true; // entries may name a layer that is not in the workspace
};

struct MapInfo
{
    std::string name;
    int32_t activeField = -1;
    int32_t activeEntry = -1;
    // The outer index is the field and the inner one the entry within it, so activeField and
    // activeEntry can be read against the same numbering.
    std::vector<std::vector<EntryInfo>> fields;
};

struct LayerInfo
{
    std::string name;
    int32_t width = 0;
    int32_t height = 0;
    // 64 bits wide because the product of two 32-bit sizes can exceed 32 bits: 65536 by 65536
    // cells is 4294967296.
    int64_t usedCells = 0;
};

// A snapshot that Describe fills and both printers read. Anything added to the listing belongs
// here first, then in PrintText and PrintJson, so that the two forms stay in step.
struct WorkspaceInfo
{
    std::string path;
    std::vector<std::string> directories;
    std::vector<TileSetInfo> tileSets;
    std::vector<LayerInfo> layers;
    std::vector<MapInfo> maps;
    SpriteWorkInfo spriteWork;
    std::vector<CKeptChunk> unreadSections;
};

// The zero padding gives every id the same ten characters, so 0x1F becomes 0x0000001F; with the
// NUL that fits the 16-byte buffer.
std::string HexId(uint32_t id)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", id);
    return text;
}


// Walks the layer row by row, since GetLine gives the cells of one line. A 3 by 2 layer with one
// empty cell gives 5, and a layer without lines gives 0.
int64_t CountUsedCells(const CMapLayer& layer)
{
    int64_t count = 0;
    for (int32_t line = 0; line < layer.GetHeight(); ++line) {
        const CMapCell* cells = layer.GetLine(line);
        for (int32_t c = 0; c < layer.GetWidth(); ++c) count += cells[c].IsEmpty() ? 0 : 1;
    }
    return count;
}

MapInfo DescribeMap(CTileMap& map)
{
    MapInfo info;
    info.name = map.GetName();
    map.GetActiveEntry(info.activeField, info.activeEntry);
    for (int32_t f = 0; f < map.GetFieldCount(); ++f) {
        const CMapField* field = map.GetField(f);
        // The reference points into info.fields and is good only until the next emplace_back, so
        // it is taken anew for each field. A field without entries still gets its empty list,
        // which keeps the later field numbers right.
        std::vector<EntryInfo>& entries = info.fields.emplace_back();
        for (int32_t e = 0; e < field->GetEntryCount(); ++e) {
            const CMapFieldEntry* entry = field->GetEntry(e);
            // The layer is looked up by name in the registry, so the layers must already be loaded
            // when a map is described.
            entries.push_back(EntryInfo{entry->visible != 0, entry->x, entry->y, entry->GetLayerName(),
                                        FindMapLayer(entry->GetLayerName()) != nullptr});
        }
    }
    return info;
}

// Only the kept chunks come from the document; the rest is read from program-wide registries, so
// this gives the workspace's contents only after Open has filled them.
WorkspaceInfo Describe(const std::string& path, const CQuillmereDoc& document)
{
    WorkspaceInfo info;
    info.path = path;
    info.unreadSections = document.KeptChunks();
    const CFileWatchList& watchList = GetFileWatchList();
    for (int32_t i = 0; i < watchList.GetSearchDirectoryCount(); ++i)
        info.directories.push_back(watchList.GetSearchDirectory(i)->TextOrEmpty());
    for (int32_t i = 0; i < GetTileSetCount(); ++i) {
        const CTileSet* tileSet = GetTileSet(i);
        CStringBuf found;
        // The values follow the order of the members in TileSetInfo; a member added in the middle
        // there would shift them here.
        TileSetInfo tiles{tileSet->GetFileName().TextOrEmpty(), "", tileSet->IsMissing(), 0, 0};
        if (!tiles.missing) {
            tiles.width = tileSet->getWidth();
            tiles.height = tileSet->getHeight();
            // A file that was there at opening but can't be found now keeps its size and gets an
            // empty path, shown as "(not found)" in the text and null in the JSON. That differs
            // from a missing tile set, for which this block is skipped.
            if (watchList.GetFullPath(tileSet->GetWatchId(), found)) tiles.path = found.TextOrEmpty();
        }
        info.tileSets.push_back(tiles);
    }
    for (int32_t i = 0; i < GetMapLayerCount(); ++i) {
        const CMapLayer* layer = GetMapLayer(i);
        info.layers.push_back(LayerInfo{layer->GetName(), layer->GetWidth(), layer->GetHeight(), CountUsedCells(*layer)});
    }
    for (int32_t i = 0; i < GetTileMapCount(); ++i) info.maps.push_back(DescribeMap(*GetTileMap(i)));
    info.spriteWork = SpriteWorkInfo::Describe(GetSpriteBank());
    return info;
}

void PrintText(const WorkspaceInfo& info)
{
    std::printf("Workspace: %s\n", info.path.c_str());
    std::printf("Search directories: %zu\n", info.directories.size());
    for (const std::string& directory : info.directories) std::printf("  %s\n", directory.c_str());
    std::printf("Tile sets: %zu\n", info.tileSets.size());
    for (size_t i = 0; i < info.tileSets.size(); ++i) {
        const TileSetInfo& t = info.tileSets[i];
        if (t.missing) {
            std::printf("  %zu: %s  (missing: its cells are kept)\n", i, t.fileName.c_str());
            continue;
        }
        std::printf("  %zu: %s  %s  %ux%u\n", i, t.fileName.c_str(), t.path.empty() ? "(not found)" : t.path.c_str(),
                    t.width, t.height);
    }
    std::printf("Layers: %zu\n", info.layers.size());
    for (size_t i = 0; i < info.layers.size(); ++i) {
        const LayerInfo& l = info.layers[i];
        // The cast matches %lld on every platform, as int64_t is plain long on some.
        std::printf("  %zu: %s  %dx%d  non-empty cells %lld\n", i, l.name.c_str(), l.width, l.height,
                    static_cast<long long>(l.usedCells));
    }
    std::printf("Maps: %zu\n", info.maps.size());
    for (size_t i = 0; i < info.maps.size(); ++i) {
        const MapInfo& m = info.maps[i];
        std::printf("  %zu: %s  fields %zu  active field %d entry %d\n", i, m.name.c_str(), m.fields.size(),
                    m.activeField, m.activeEntry);
        for (size_t f = 0; f < m.fields.size(); ++f) {
            std::printf("    field %zu: entries %zu\n", f, m.fields[f].size());
            for (size_t e = 0; e < m.fields[f].size(); ++e) {
                const EntryInfo& entry = m.fields[f][e];
                std::printf("      %zu: %s  at %d,%d  layer %s%s\n", e, entry.visible ? "visible" : "hidden", entry.x,
                            entry.y, entry.layer.c_str(), entry.layerExists ? "" : "  (no such layer)");
            }
        }
    }
    // Written with fputs because the text is ready-made: a percent sign in it would be taken as a
    // format by printf.
    std::fputs(info.spriteWork.Text().c_str(), stdout);
    std::printf("Sections this version does not read: %zu\n", info.unreadSections.size());
    for (const CKeptChunk& chunk : info.unreadSections)
        std::printf("  %s  %zu bytes\n", HexId(chunk.id).c_str(), chunk.bytes.size());
}

// Builds the whole object in one string and writes it at the end. Each member after the first
// brings its own leading comma, so a new one can go anywhere after "workspace".
void PrintJson(const WorkspaceInfo& info)
{
    std::string out = "{\"workspace\":" + JsonString(info.path);
    out += ",\"searchDirectories\":" + JsonArrayOf(info.directories, [](const std::string& d) { return JsonString(d); });
    out += ",\"tileSets\":" + JsonArrayOf(info.tileSets, [](const TileSetInfo& t) {
        // The null is written without quotes, so a reader can tell an absent path from a file that
        // is called null.
        return "{\"fileName\":" + JsonString(t.fileName) + ",\"path\":" + (t.path.empty() ? "null" : JsonString(t.path)) +
               ",\"missing\":" + (t.missing ? "true" : "false") + ",\"width\":" + std::to_string(t.width) +
               ",\"height\":" + std::to_string(t.height) + "}";
    });
    out += ",\"layers\":" + JsonArrayOf(info.layers, [](const LayerInfo& l) {
        return "{\"name\":" + JsonString(l.name) + ",\"width\":" + std::to_string(l.width) +
               ",\"height\":" + std::to_string(l.height) + ",\"nonEmptyCells\":" + std::to_string(l.usedCells) + "}";
    });
    out += ",\"maps\":" + JsonArrayOf(info.maps, [](const MapInfo& m) {
        const auto entry = [](const EntryInfo& e) {
            // The std::string is needed here: the literal would otherwise be added to another
            // plain character pointer, which doesn't compile.
            return std::string("{\"visible\":") + (e.visible ? "true" : "false") + ",\"x\":" + std::to_string(e.x) +
                   ",\"y\":" + std::to_string(e.y) + ",\"layer\":" + JsonString(e.layer) +
                   ",\"layerExists\":" + (e.layerExists ? "true" : "false") + "}";
        };
        return "{\"name\":" + JsonString(m.name) + ",\"activeField\":" + std::to_string(m.activeField) +
               ",\"activeEntry\":" + std::to_string(m.activeEntry) + ",\"fields\":" +
               JsonArrayOf(m.fields, [&](const std::vector<EntryInfo>& f) { return JsonArrayOf(f, entry); }) + "}";
    });
    // The comma is added here, so JsonMembers has to return at least one member, without a leading
    // comma or enclosing braces, for the result to be valid JSON.
    out += "," + info.spriteWork.JsonMembers();
    out += ",\"unreadSections\":" + JsonArrayOf(info.unreadSections, [](const CKeptChunk& c) {
        // The id is a string because JSON has no hexadecimal numbers.
        return "{\"id\":" + JsonString(HexId(c.id)) + ",\"size\":" + std::to_string(c.bytes.size()) + "}";
    });
    out += "}\n";
    std::fputs(out.c_str(), stdout);
}

int Run(int argc, char** argv)
{
    std::string path;
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--json")
            json = true;
        else if (!a.empty() && a[0] != '-' && path.empty())
            path = a;
        else
            return Usage();
    }
    if (path.empty()) return Usage();

    CHeadlessWorkspace workspace;
    const CHeadlessWorkspace::Loaded loaded = workspace.Open(path.c_str());
    // Returning before Describe keeps stdout empty when nothing loaded, instead of listing an
    // empty workspace.
    if (loaded == CHeadlessWorkspace::Loaded::Nothing) return 1;
    // A workspace that loaded only partly is untitled; it is listed under the path given.
    const char* opened = workspace.Document().GetWorkspacePath();
    const WorkspaceInfo info = Describe(opened ? opened : path, workspace.Document());
    if (json)
        PrintJson(info);
    else
        PrintText(info);
    // Output is buffered, so a full disk or closed pipe may show only at this flush. Status 0
    // needs both a good flush and a whole load: a partly loaded workspace is printed and still
    // gives 1.
    const bool written = std::fflush(stdout) == 0;
    return written && loaded == CHeadlessWorkspace::Loaded::Whole ? 0 : 1;
}

const CToolCommandRegistration kRegistration(ToolCommand{
    "info", kSynopsis,
    "list a workspace's search directories, tile sets, layers, maps, sprite sheets, sprites, frames and animations",
    Run});

} // namespace
