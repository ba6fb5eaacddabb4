#pragma once
#include "display/win32_pixels.h"
#include "foundation/file_watch_listener.h"
#include "foundation/string_buf.h"

#include <cstdint>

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

    // Loads the picture at path, which must decode to 8 bits per pixel, and (re)registers the watch
    // of the file. On failure shows the load message and returns false.
    bool Load(const char* path);

    // The recorded file name cut at its last "." (grass.pcx gives grass); empty without a watch.
    CStringBuf GetName() const;
    // The recorded file name with its extension, no directory; empty without a watch.
    CStringBuf GetFileName() const;
    int32_t GetWatchId() const { return m_watchId; }

    // True when every pixel of the 8x8 block whose top-left pixel is (x, y) indexes a black palette
    // entry. Pixels outside the picture count as black, so a block outside it is empty.
    bool IsBlockEmpty(int32_t x, int32_t y) const;

    // The file changed: asks whether to reload it, and on Yes reloads it and has every layer redrawn.
    void OnFileChanged(int32_t id) override;
    // Nothing: a missing picture keeps what was loaded.
    void OnFileMissing(int32_t id) override;

private:
    void RemoveWatch();
    static void ShowLoadFailure(const char* path);

    int32_t m_watchId = -1;
    // The list that gave m_watchId; it outlives the watch.
    CFileWatchList* m_watchList = nullptr;
};
