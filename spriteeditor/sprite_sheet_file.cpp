/*
 * Keeps at most one file watch for a sheet and turns a change notice into a question and a new
 * import through the bank. Imported starts the watch; Missing and the destructor end it. The watch
 * id and its list are set and reset together, so an id is not used with another list.
 */
#include "spriteeditor/sprite_sheet_file.h"

#include "foundation/file_watch_list.h"
#include "foundation/message_service.h"
#include "foundation/string_buf.h"
#include "foundation/wait_cursor.h"
#include "spriteeditor/meta_sprite_page.h"
#include "spriteeditor/sprite_bank.h"

CSpriteSheetFile::CSpriteSheetFile(CSpriteBank& bank, std::string fileName)
    : m_bank(bank), m_fileName(std::move(fileName))
{
}

CSpriteSheetFile::~CSpriteSheetFile()
{
    RemoveWatch();
}

void CSpriteSheetFile::RemoveWatch()
{
    if (m_watchId != -1 && m_watchList) m_watchList->RemoveWatch(m_watchId);
    m_watchId = -1;
    m_watchList = nullptr;
}

bool CSpriteSheetFile::Imported(const char* path)
{
    // The old watch goes first, because its id is overwritten below and could not be removed
    // afterwards.
    RemoveWatch();
    m_path = path ? path : "";
    m_watchList = &GetFileWatchList();
    m_watchId = m_watchList->AddWatch(path, kWatchTag, this);
    return m_watchId != -1;
}

void CSpriteSheetFile::Missing()
{
    RemoveWatch();
    m_path.clear();
}

void CSpriteSheetFile::OnFileChanged(int32_t id)
{
    if (id != m_watchId || !m_watchList) return;
    CStringBuf fullPath;
    if (!m_watchList->GetFullPath(id, fullPath)) return;
    // A local copy, so the path stays valid when the import destroys this sheet.
    const std::string path = fullPath.TextOrEmpty();
    const std::string question = "File " + path + " has changed. Reload it ?";
    if (!GetMessageService().AskText(question.c_str(), kNotificationCaption)) return;
    // The sheet may go while it is imported again (it is moved to the end of the bank's list);
    // nothing of this object is used after the import.
    CSpriteBank& bank = m_bank;
    {
        CWaitCursor wait;
        bank.ImportSpriteSheet(path.c_str());
    }
    if (CMetaSpritePage* page = bank.GetOwner()) page->UpdateSpriteStrips();
}

void CSpriteSheetFile::OnFileMissing(int32_t) {}
