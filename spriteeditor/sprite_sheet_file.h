#pragma once
#include "foundation/file_watch_listener.h"

#include <cstdint>
#include <string>

class CFileWatchList;
class CSpriteBank;

// A sprite sheet the bank's sprites were cut from, known by its file name (walk.png) as a
// workspace stores it. A sheet that was imported is watched: when its file changes on disk the
// editor offers to import it again, which cuts the sprites of the same names in place. A sheet
// named by a workspace but not found (or no longer readable) is missing: it keeps its name, and
// the sprites it gave are kept as missing sprites.
class CSpriteSheetFile final : public CFileWatchListener
{
public:
    static constexpr uint32_t kWatchTag = 0xCAFE0002;

    CSpriteSheetFile(CSpriteBank& bank, std::string fileName);
    // Removes its watch, so that the watch list never calls a destroyed sheet.
    ~CSpriteSheetFile();
    CSpriteSheetFile(const CSpriteSheetFile&) = delete;
    CSpriteSheetFile& operator=(const CSpriteSheetFile&) = delete;

    const std::string& GetFileName() const { return m_fileName; }
    // The path the sheet was last imported from; empty for a missing sheet.
    const std::string& GetPath() const { return m_path; }
    bool IsMissing() const { return m_path.empty(); }

    // The sheet was imported from path: watched from now on (its folder joins the search
    // directories). False when the watch could not be set up; the sheet still counts as imported.
    bool Imported(const char* path);
    // The sheet cannot be found or read: not watched any more.
    void Missing();

    // The file changed: asks whether to import it again, and on Yes does, under the wait cursor,
    // and has the page show the new pictures.
    void OnFileChanged(int32_t id) override;
    // Nothing: a sheet that went keeps the sprites it gave.
    void OnFileMissing(int32_t id) override;

private:
    void RemoveWatch();

    CSpriteBank& m_bank;
    std::string m_fileName;
    std::string m_path;
    int32_t m_watchId = -1;
    CFileWatchList* m_watchList = nullptr; // the list that gave m_watchId; it outlives the watch
};
