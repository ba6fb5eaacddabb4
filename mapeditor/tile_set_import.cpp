#include "mapeditor/tile_set_import.h"

#include "foundation/message_service.h"
#include "foundation/string_table.h"
#include "foundation/wait_cursor.h"
#include "mapeditor/tile_set_registry.h"

#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>

namespace {

std::string FileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A workspace keeps its tile pictures by file name alone, so two pictures of one name from two
// folders would both come back from the first folder found. The loaded tile set of that name from
// another file, or null.
const CTileSet* TileSetOfSameNameElsewhere(const std::string& path)
{
    const std::string fileName = FileNameOf(path);
    for (int32_t i = 0; i < GetTileSetCount(); ++i) {
        const CTileSet* tileSet = GetTileSet(i);
        if (!tileSet || tileSet->GetPath().empty() || FileNameOf(tileSet->GetPath()) != fileName) continue;
        // A file that cannot be reached is left to the load, which says so.
        std::error_code error;
        if (!std::filesystem::exists(path, error) || error) continue;
        const bool same = std::filesystem::equivalent(tileSet->GetPath(), path, error);
        if (!error && !same) return tileSet;
    }
    return nullptr;
}

} // namespace

bool ImportTileSetFiles(const std::vector<std::string>& paths, const std::function<bool(int32_t index)>& onImported)
{
    CWaitCursor wait;
    bool lastShown = true;
    for (const std::string& path : paths) {
        if (const CTileSet* other = TileSetOfSameNameElsewhere(path)) {
            GetMessageService().ShowText(("ERROR : Can't import " + path + " : the tile picture " + other->GetPath() +
                                          " has the same file name, and a workspace keeps tile pictures by file "
                                          "name. Rename one of them first.")
                                             .c_str());
            return false;
        }
        std::unique_ptr<CTileSet> tileSet(new (std::nothrow) CTileSet());
        if (!tileSet) {
            GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
            return false;
        }
        if (!tileSet->Load(path.c_str())) {
            GetMessageService().ShowString(IDS_CANT_LOAD_TILES);
            return false;
        }
        if (!AddTileSet(tileSet.get(), true)) {
            GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
            return false;
        }
        tileSet.release();
        lastShown = !onImported || onImported(GetTileSetCount() - 1);
    }
    return lastShown;
}
