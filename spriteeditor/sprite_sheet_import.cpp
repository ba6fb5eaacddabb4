/*
 * Imports a list of sheets into a bank one by one, stops with a message at the first failure, and
 * then refreshes the page's strips. The menu command gets its list from the file dialog and hands
 * it to the same function.
 */
#include "spriteeditor/sprite_sheet_import.h"

#include "foundation/file_dialog_service.h"
#include "foundation/message_service.h"
#include "foundation/string_table.h"
#include "foundation/wait_cursor.h"
#include "spriteeditor/meta_sprite_page.h"
#include "spriteeditor/sprite_bank.h"

namespace {

// "ERROR : Can't import sprites : <path>", and why on the next line when that is known.
void ReportFailedSheet(const std::string& path, std::string why)
{
    std::string text = FormatSubjectMessage(LoadText(IDS_CANT_IMPORT_SPRITES), path.c_str(), SubjectLayout::Inline);
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r')) why.pop_back();
    // Tested after the trimming, so a reason made only of line breaks adds no empty line.
    if (!why.empty()) text += "\n" + why;
    GetMessageService().ShowText(text.c_str());
}

} // namespace

bool ImportSpriteSheetFiles(CSpriteBank& bank, const std::vector<std::string>& paths)
{
    // Stays true for an empty list, which imports nothing.
    bool imported = true;
    {
        CWaitCursor wait;
        for (const std::string& path : paths) {
            std::string why;
            if (bank.ImportSpriteSheet(path.c_str(), &why)) continue;
            ReportFailedSheet(path, why);
            imported = false;
            break;
        }
    }
    // What the sheets before a failure gave shows at once.
    if (CMetaSpritePage* page = bank.GetOwner()) page->UpdateSpriteStrips();
    return imported;
}

bool RunImportSpriteSheetsCommand()
{
    FileDialogRequest request;
    request.title = "Select picture file(s).";
    request.filter = "*.png";
    request.initialName = "*.png";
    const std::vector<std::string> paths = GetFileDialogService().AskOpenFiles(request, true);
    // An empty list would count as success in ImportSpriteSheetFiles, so a cancelled dialog is
    // answered here.
    if (paths.empty()) return false;
    return ImportSpriteSheetFiles(GetSpriteBank(), paths);
}
