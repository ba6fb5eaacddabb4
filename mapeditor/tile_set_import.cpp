#include "mapeditor/tile_set_import.h"

#include "foundation/message_service.h"
#include "foundation/string_table.h"
#include "foundation/wait_cursor.h"
#include "mapeditor/tile_set_registry.h"

#include <memory>
#include <new>

bool ImportTileSetFiles(const std::vector<std::string>& paths, const std::function<bool(int32_t index)>& onImported)
{
    CWaitCursor wait;
    bool lastShown = true;
    for (const std::string& path : paths) {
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
