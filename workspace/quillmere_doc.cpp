#include "workspace/quillmere_doc.h"

#include "foundation/file_closer.h"
#include "foundation/file_dialog_service.h"
#include "foundation/file_watch_list.h"
#include "foundation/message_service.h"
#include "foundation/split_path.h"
#include "foundation/string_table.h"
#include "foundation/wait_cursor.h"
#include "history/workspace_history.h"
#include "mapeditor/map_page.h"
#include "workspace/chunk_file.h"
#include "workspace/workspace_file.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace {

constexpr size_t kCopyBlock = 1024;


// The workspace file keeps its full path, so that its directory can be searched for pictures and
// the title and backups do not depend on the directory the program was started from.
std::string FullPath(const char* path)
{
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(path, error);
    if (error) return path;
    return full.lexically_normal().string();
}

// Copies source into target in blocks; false on any read or write error or a short write.
bool CopyFile(const char* source, const char* target)
{
    // The source is opened first, so that a source that vanished never truncates the target.
    CFilePtr in(std::fopen(source, "rb"));
    if (!in) return false;
    FILE* out = std::fopen(target, "wb");
    if (!out) return false;
    bool ok = true;
    char block[kCopyBlock];
    for (;;) {
        size_t got = std::fread(block, 1, sizeof block, in.get());
        if (got == 0) break;
        if (std::fwrite(block, 1, got, out) != got) {
            ok = false;
            break;
        }
    }
    if (std::ferror(in.get())) ok = false;
    if (std::fclose(out) != 0) ok = false;
    return ok;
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

    // Checked before anything is reset: a file that cannot be opened leaves the workspace as it was.
    const std::string why = WhyNotAWorkspace(full.c_str());
    if (!why.empty()) {
        GetMessageService().ShowText(("ERROR : Can't open the workspace " + full + " : " + why).c_str());
        return false;
    }

    if (!OnNewDocument()) return false;
    CStringBuf directory, name, extension;
    if (SplitPath(full.c_str(), directory, name, extension)) GetFileWatchList().AddSearchDirectory(directory);

    bool loaded;
    {
        CWaitCursor wait;
        CWorkspaceFile file(m_mapPage);
        loaded = file.Load(full.c_str());
    }
    // A section that failed has said so; what it built stays, untitled, so that saving it can
    // never overwrite the file it came from.
    if (loaded) {
        SetWorkspacePath(full.c_str());
        SetModifiedFlag(false);
    }
    Notify(Change::Contents);
    return true;
}

CQuillmereDoc::SaveResult CQuillmereDoc::Save(const char* path)
{
    const std::string full = FullPath(path);
    if (!MakeBackup(full.c_str(), nullptr, kBackupExtension, kBackupGenerations) &&
        !GetMessageService().AskString(IDS_BACKUP_FAILED_SAVE_ANYWAY))
        return SaveResult::Abandoned;

    CWaitCursor wait;
    CWorkspaceFile file(m_mapPage);
    if (!file.Save(full.c_str())) {
        GetMessageService().ShowText(
            ("ERROR : Can't save the workspace " + full + " : " + file.GetErrorText()).c_str());
        return SaveResult::Failed;
    }
    SetWorkspacePath(full.c_str());
    SetModifiedFlag(false);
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
        return true;
    case SaveChangesAnswer::Cancel:
        break;
    }
    return false;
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
    if (!path) return false;
    if (!extension) extension = kBackupExtension;
    if (CFilePtr probe(std::fopen(path, "rb")); !probe) return true; // nothing to back up yet
    if (count < 1) return true;

    std::vector<std::string> names(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        names[i] = BackupPath(path, backupName, extension, i);
        if (names[i].empty()) return false;
    }
    // Oldest first, so that no generation overwrites one that has not moved yet. Failures are
    // ignored: a generation that cannot move is simply overwritten or left behind.
    std::remove(names[count - 1].c_str());
    for (int i = count - 1; i >= 1; --i) std::rename(names[i - 1].c_str(), names[i].c_str());
    return CopyFile(path, names[0].c_str());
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
