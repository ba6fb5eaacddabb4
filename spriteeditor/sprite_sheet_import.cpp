#include "spriteeditor/sprite_sheet_import.h"

#include "foundation/file_dialog_service.h"
#include "foundation/message_service.h"
#include "foundation/string_table.h"
#include "foundation/wait_cursor.h"
#include "spriteeditor/meta_sprite_page.h"
#include "spriteeditor/sprite_bank.h"

bool ImportSpriteSheetFiles(CSpriteBank& bank, const std::vector<std::string>& paths)
{
    {
        CWaitCursor wait;
        for (const std::string& path : paths) {
            if (!bank.ImportSpriteSheet(path.c_str())) {
                GetMessageService().ShowString(IDS_CANT_IMPORT_SPRITES);
                return false;
            }
        }
    }
    if (CMetaSpritePage* page = bank.GetOwner()) page->UpdateSpriteStrips();
    return true;
}

bool RunImportSpriteSheetsCommand()
{
    FileDialogRequest request;
    request.title = "Select picture file(s).";
    request.filter = "*.png";
    request.initialName = "*.png";
    const std::vector<std::string> paths = GetFileDialogService().AskOpenFiles(request, true);
    if (paths.empty()) return false;
    return ImportSpriteSheetFiles(GetSpriteBank(), paths);
}
