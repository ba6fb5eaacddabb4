#include "workspace/quillmere_doc.h"

#include "foundation/file_dialog_service.h"
#include "foundation/file_watch_list.h"
#include "foundation/message_service.h"
#include "foundation/split_path.h"
#include "foundation/string_table.h"
#include "foundation/wait_cursor.h"
#include "history/workspace_history.h"
#include "mapeditor/map_page.h"
#include "spriteeditor/meta_sprite_page.h"
#include "spriteeditor/sprite_bank.h"
#include "workspace/chunk_file.h"
#include "workspace/pending_backup.h"
#include "workspace/workspace_file.h"

#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace {

// The workspace file keeps its full path, so that its directory can be searched for pictures and
// the title and backups do not depend on the directory the program was started from.
std::string FullPath(const char* path)
{
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(path, error);
    if (error) return path;
    return full.lexically_normal().string();
}

// Copies path into a new backup that waits beside the older ones until backup.Commit(); the
// arguments are those of MakeBackup.
bool PrepareBackup(CPendingBackup& backup, const char* path, const char* backupName, const char* extension,
                   int count)
{
    std::vector<std::string> names;
    for (int i = 0; path && i < count; ++i)
        names.push_back(CQuillmereDoc::BackupPath(path, backupName, extension, i));
    return backup.Prepare(path, std::move(names));
}

// Whether to save although the backup failed; the question says which file failed and why, so that
// the user can judge the risk.
bool AskSaveWithoutBackup(const CPendingBackup& backup)
{
    const std::string question = std::string(LoadText(IDS_BACKUP_FAILED_SAVE_ANYWAY)) + "\n" + backup.GetErrorText();
    return GetMessageService().AskText(question.c_str());
}

std::string ReplaceTitle(const char* question, const std::string& title)
{
    std::string text = question;
    size_t at = text.find("%1");
    if (at != std::string::npos) text.replace(at, 2, title);
    return text;
}

} // namespace

CQuillmereDoc::CQuillmereDoc(CMapPage* mapPage) : m_mapPage(mapPage) {}

CQuillmereDoc::~CQuillmereDoc()
{
    // The history must never write through a pointer into a document that is gone.
    CWorkspaceHistory& history = GetWorkspaceHistory();
    if (history.GetModifiedFlag() == &m_modified) history.SetModifiedFlag(nullptr);
}

void CQuillmereDoc::Notify(Change change)
{
    if (m_listener) m_listener(change);
}

bool CQuillmereDoc::OnNewDocument()
{
    DeleteContents();
    SetModifiedFlag(false);
    SetWorkspacePath(nullptr);
    return true;
}

void CQuillmereDoc::DeleteContents()
{
    if (m_mapPage) m_mapPage->ResetMapEditor();
    // The MetaSprites page's work is part of the workspace: nothing of it stays for the next one.
    CSpriteBank& bank = GetSpriteBank();
    bank.Reset();
    if (CMetaSpritePage* page = bank.GetOwner()) page->RefreshFromBank();
    // Nothing of the workspace that goes may be undone or redone into the next one. The models are
    // gone first, so that no command releases its undo data into them.
    GetWorkspaceHistory().Reset();
    m_keptChunks.clear();
    // A copy of unsaved work is for the workspace that just went.
    RemoveRecoveryCopy();
    Notify(Change::Contents);
}

std::string CQuillmereDoc::WhyNotAWorkspace(const char* path) const
{
    CChunkFile probe(0, 0);
    if (!probe.Read(path)) return probe.GetErrorText();
    if (probe.FileType() != CWorkspaceFile::kFileType) return CChunkFile::kNotAWorkspaceText;
    return std::string();
}

bool CQuillmereDoc::OnOpenDocument(const char* path)
{
    if (!m_mapPage || !path || !*path) return false;
    const std::string full = FullPath(path);
    bool whole = false;
    if (!Open(full, full, &whole)) return false;
    // A section that failed has said so; what it built stays, untitled, so that saving it can
    // never overwrite the file it came from.
    if (whole) {
        SetWorkspacePath(full.c_str());
        SetModifiedFlag(false);
    }
    Notify(Change::Contents);
    return true;
}

bool CQuillmereDoc::OnOpenRecovered(const CRecoveryStore::Copy& copy)
{
    if (!m_mapPage) return false;
    const std::string original = copy.original.empty() ? std::string() : FullPath(copy.original.c_str());
    bool whole = false;
    if (!Open(copy.file, original, &whole)) return false;
    // The work comes back unsaved, under the name it had: Save writes it where it belongs.
    if (whole) SetWorkspacePath(original.empty() ? nullptr : original.c_str());
    SetModifiedFlag(true);
    if (m_recovery) m_recovery->Adopt(copy);
    Notify(Change::Contents);
    return true;
}

bool CQuillmereDoc::Open(const std::string& readPath, const std::string& ownPath, bool* whole)
{
    // Checked before anything is reset: a file that cannot be opened leaves the workspace as it was.
    const std::string why = WhyNotAWorkspace(readPath.c_str());
    if (!why.empty()) {
        GetMessageService().ShowText(("ERROR : Can't open the workspace " + readPath + " : " + why).c_str());
        return false;
    }

    if (!OnNewDocument()) return false;
    // The search directories last for the whole run: opening the same workspace again must not add
    // its directory once more (a save would store every copy).
    CStringBuf directory, name, extension;
    CFileWatchList& watchList = GetFileWatchList();
    if (!ownPath.empty() && SplitPath(ownPath.c_str(), directory, name, extension) &&
        watchList.FindSearchDirectory(directory) == -1)
        watchList.AddSearchDirectory(directory);

    {
        CWaitCursor wait;
        CWorkspaceFile file(m_mapPage);
        *whole = file.Load(readPath.c_str());
        m_keptChunks = file.KeptChunks();
    }
    if (CMetaSpritePage* page = GetSpriteBank().GetOwner()) page->RefreshFromBank();
    return true;
}

CQuillmereDoc::SaveResult CQuillmereDoc::Save(const char* path)
{
    const std::string full = FullPath(path);
    // The new backup is made first and joins the older ones only once the workspace is written: a
    // save that fails at any step leaves every earlier generation as it was.
    CPendingBackup backup;
    if (!PrepareBackup(backup, full.c_str(), nullptr, kBackupExtension, kBackupGenerations) &&
        !AskSaveWithoutBackup(backup))
        return SaveResult::Abandoned;

    CWaitCursor wait;
    CWorkspaceFile file(m_mapPage);
    file.SetKeptChunks(m_keptChunks);
    if (!file.Save(full.c_str())) {
        GetMessageService().ShowText(
            ("ERROR : Can't save the workspace " + full + " : " + file.GetErrorText()).c_str());
        return SaveResult::Failed;
    }
    // The workspace is safely written; a backup that cannot take its place is only one fewer.
    backup.Commit();
    SetWorkspacePath(full.c_str());
    SetModifiedFlag(false);
    RemoveRecoveryCopy();
    return SaveResult::Written;
}

bool CQuillmereDoc::OnSaveDocument(const char* path)
{
    if (!m_mapPage || !path || !*path) return false;
    return Save(path) != SaveResult::Failed;
}

bool CQuillmereDoc::SaveWorkspace(const char* path)
{
    if (!m_mapPage) return false;
    std::string chosen = path ? path : "";
    if (chosen.empty()) {
        FileDialogRequest request;
        request.title = "Save Workspace";
        request.filter = "Quillmere Workspaces (*.qmws);;All Files (*)";
        request.initialName = "*.qmws";
        request.defaultSuffix = "qmws";
        chosen = GetFileDialogService().AskSaveFile(request);
        if (chosen.empty()) return false;
    }
    return Save(chosen.c_str()) == SaveResult::Written;
}

bool CQuillmereDoc::SaveModified()
{
    if (!m_modified) return true;
    const std::string question = ReplaceTitle(LoadText(IDS_SAVE_CHANGES), m_title);
    const SaveChangesAnswer answer = m_prompt ? m_prompt(question) : SaveChangesAnswer::Cancel;
    switch (answer) {
    case SaveChangesAnswer::Yes:
        return SaveWorkspace(GetWorkspacePath());
    case SaveChangesAnswer::No:
        // The user does not want the changes: no copy of them is kept either.
        RemoveRecoveryCopy();
        return true;
    case SaveChangesAnswer::Cancel:
        break;
    }
    return false;
}

bool CQuillmereDoc::WriteRecoveryCopy(bool wait)
{
    if (!m_recovery || !m_mapPage) return false;
    auto file = std::make_unique<CWorkspaceFile>(m_mapPage);
    file->SetKeptChunks(m_keptChunks);
    if (!file->BuildKeepingLayerLines()) return false;
    const char* path = GetWorkspacePath();
    return m_recovery->WriteCopy(std::move(file), path ? path : "", m_title, int64_t(std::time(nullptr)), wait);
}

void CQuillmereDoc::RemoveRecoveryCopy()
{
    if (m_recovery) m_recovery->RemoveCopy();
}

std::string CQuillmereDoc::BackupPath(const char* path, const char* backupName, const char* extension,
                                      int generation)
{
    CStringBuf directory, name, fileExtension;
    if (!path || !SplitPath(path, directory, name, fileExtension)) return std::string();
    std::string file = backupName ? backupName : name.TextOrEmpty();
    file += '.';
    file += extension ? extension : kBackupExtension;
    if (generation >= 1) {
        file.pop_back();
        file += std::to_string(generation);
    }
    return directory.TextOrEmpty() + file;
}

bool CQuillmereDoc::MakeBackup(const char* path, const char* backupName, const char* extension, int count)
{
    // The same two steps as a save, with nothing written in between.
    CPendingBackup backup;
    return PrepareBackup(backup, path, backupName, extension, count) && backup.Commit();
}

void CQuillmereDoc::SetModifiedFlag(bool modified)
{
    if (m_modified == modified) return;
    m_modified = modified;
    Notify(Change::Modified);
}

void CQuillmereDoc::SetWorkspacePath(const char* path)
{
    CStringBuf directory, name, extension;
    if (path && *path) {
        m_path = path;
        m_title = SplitPath(path, directory, name, extension) && name.Text() ? name.Text() : path;
    } else {
        m_path = static_cast<const char*>(nullptr);
        m_title = kUntitled;
    }
    Notify(Change::Title);
}

const char* CQuillmereDoc::GetWorkspacePath() const
{
    return m_path.Text() && *m_path.Text() ? m_path.Text() : nullptr;
}
