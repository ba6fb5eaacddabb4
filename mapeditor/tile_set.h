#pragma once
#include "display/win32_pixels.h"
#include "foundation/file_watch_listener.h"
#include "foundation/string_buf.h"
#include "mapeditor/map_cell.h"
#include "mapeditor/tile_block_atlas.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class CFileWatchList;

// A tile picture: a whole 8-bit paletted picture imported from a file, whose 8x8-pixel blocks the
// map cells show. Its pixels are kept in the display's format for drawing and its 8-bit picture
// record for the emptiness rule. The file is watched: when it changes on disk the tile set offers
// to reload itself. Its index in g_tileSets is its identity, so tile sets are never removed one by one.
class CTileSet : public sdm_cWin32Pixels, public CFileWatchListener
{
public:
    static constexpr uint32_t kWatchTag = 0xCAFE0001;

    CTileSet();
    // Removes its watch, so that the watch list never calls a destroyed tile set.
    ~CTileSet() override;
    CTileSet(const CTileSet&) = delete;
    CTileSet& operator=(const CTileSet&) = delete;

    // Loads the picture at path, which must be a regular file decoding to 8 bits per pixel, and
    // (re)registers the watch of the file. On failure shows the load message and returns false.
    bool Load(const char* path);
    // Makes this the tile set of a picture that cannot be found: it keeps the picture's file name
    // (name and extension) and its place among the tile sets, so that the cells showing it keep
    // pointing at it and a save writes the name back. Every cell of it draws the missing-tile
    // pattern. False when the pattern cannot be made (no display, or memory ran out).
    bool MakeMissing(const char* fileName);
    bool IsMissing() const { return m_missing; }
    // The path the picture was last loaded from; empty for a missing picture or before a load.
    const std::string& GetPath() const { return m_path; }
    // Where the block a cell of this tile set shows lies in its pixels: the cell's source position,
    // or the pattern's for a missing picture.
    // Inline: the map's pictures ask it for every cell they draw.
    int32_t BlockLeft(const CMapCell& cell) const { return m_missing ? 0 : int32_t(cell.SourceX()); }
    int32_t BlockTop(const CMapCell& cell) const { return m_missing ? 0 : int32_t(cell.SourceY()); }
    float BlockX(const CMapCell& cell) const { return float(BlockLeft(cell)); }
    float BlockY(const CMapCell& cell) const { return float(BlockTop(cell)); }

    // The recorded file name cut at its last "." (grass.pcx gives grass); empty without a watch.
    CStringBuf GetName() const;
    // The recorded file name with its extension, no directory (a missing picture's name); empty
    // without a watch.
    CStringBuf GetFileName() const;
    int32_t GetWatchId() const { return m_watchId; }

    // The blocks as a drawing of side 2 or 4 pixels a block shows them, mirrored as asked (see
    // CTileBlockAtlas), made at the first request after the picture was loaded. Null when they
    // cannot be made, or when the pixels changed since other than through Load and MakeMissing.
    // Safe to ask from several threads at once.
    const CTileBlockAtlas* BlockAtlas(int32_t side, bool mirrorX, bool mirrorY) const;

    // True when every pixel of the 8x8 block whose top-left pixel is (x, y) indexes a black palette
    // entry. Pixels outside the picture count as black, so a block outside it is empty.
    bool IsBlockEmpty(int32_t x, int32_t y) const;

    // The file changed: asks whether to reload it, and on Yes reloads it and has every layer redrawn.
    void OnFileChanged(int32_t id) override;
    // Nothing: a missing picture keeps what was loaded.
    void OnFileMissing(int32_t id) override;

private:
    void RemoveWatch();
    // The pixels are about to change: the block atlases made from them go.
    void DropBlockAtlases();
    // "Can't load bitmap" with the path, and the hint about 256 colours, or the reason when the
    // picture is beyond the size the editor reads.
    static void ShowLoadFailure(const char* path, const std::string& reason);

    int32_t m_watchId = -1;
    // The list that gave m_watchId; it outlives the watch.
    CFileWatchList* m_watchList = nullptr;
    std::string m_path;
    // A picture that cannot be found, and its file name.
    bool m_missing = false;
    std::string m_missingFileName;
    // Side 2 then side 4, each as mirrorX + 2 x mirrorY.
    mutable std::mutex m_atlasLock;
    mutable std::unique_ptr<CTileBlockAtlas> m_atlases[8];
};
