#pragma once
#include "foundation/string_buf.h"
#include "workspace/kept_chunk.h"
#include "workspace/recovery_store.h"

#include <functional>
#include <string>
#include <vector>

class CMapPage;

// The workspace document. It owns no model data: the workspace is what the Maps page holds (tile
// sets, layers, maps), what the sprite bank holds (sheets, sprites, frames, animations and their
// categories) and the watch list's search directories. The document resets that content,
// saves it to a .qmws file and loads it back through CWorkspaceFile, and keeps the file path, the
// title and the modified flag. It has no widgets: the editor, qmtool and the tests all use it.
class CQuillmereDoc
{
public:
    static constexpr const char* kUntitled = "Untitled";
    static constexpr const char* kBackupExtension = "bak";
    static constexpr int kBackupGenerations = 3;

    enum class SaveChangesAnswer { Yes, No, Cancel };
    // Asks "Save changes to <title>?" with Yes, No and Cancel; the question text is given.
    using SaveChangesPrompt = std::function<SaveChangesAnswer(const std::string& question)>;

    enum class Change { Title, Modified, Contents };
    // Told after the title (or path), the modified flag or the content changed.
    using ChangeListener = std::function<void(Change)>;

    // mapPage: the page that holds the workspace content (not owned); null means there is none, and
    // then opening and saving give false.
    explicit CQuillmereDoc(CMapPage* mapPage = nullptr);
    ~CQuillmereDoc();
    CQuillmereDoc(const CQuillmereDoc&) = delete;
    CQuillmereDoc& operator=(const CQuillmereDoc&) = delete;

    void SetMapPage(CMapPage* mapPage) { m_mapPage = mapPage; }
    // The page the workspace content lives in, or null.
    CMapPage* FindTabView() const { return m_mapPage; }

    // Empties the workspace, clears the modified flag; title "Untitled", no path.
    bool OnNewDocument();
    // Resets the Maps page (tiles, layers, maps, brushes, selections) when there is one, empties the
    // sprite bank (and has its page show that), empties the edit history and forgets the kept chunks.
    void DeleteContents();
    // Opens path. A file that cannot be read or is not a workspace is reported (path and reason) and
    // gives false with the current workspace untouched. Otherwise the workspace is replaced by the
    // file's content and the result is true, also when a section fails part way (the readers say
    // what failed; the partly loaded workspace is then untitled, so it cannot overwrite the file).
    bool OnOpenDocument(const char* path);
    // Opens a recovery copy left by an editor that did not close normally: the workspace comes back
    // as it was, titled as the workspace it is a copy of (Save writes there) and modified, and the
    // copy becomes this editor's own. False, changing nothing, when the copy cannot be read.
    bool OnOpenRecovered(const CRecoveryStore::Copy& copy);
    // Backs up the previous file (three generations), then writes path. True when written, and when
    // the backup failed and the user chose not to save anyway. A failed write is reported (path and
    // the system's reason), gives false and leaves the workspace modified.
    bool OnSaveDocument(const char* path);
    // Saves to path, or asks for one with the "Save Workspace" dialog when path is null or empty.
    // True only when the workspace was written (false: cancelled, abandoned or failed).
    bool SaveWorkspace(const char* path);
    // Before the workspace is replaced or the program ends: when modified, asks "Save changes to
    // %1?". Yes saves (as Save does); true when the workspace may now be replaced: it was not
    // modified, the user said No, or the save succeeded. Cancel, or a save that did not happen,
    // gives false.
    bool SaveModified();

    // Copies path to the newest of count backup generations beside it (<name>.bak, <name>.ba1,
    // <name>.ba2 for "bak" and 3), moving the older ones down and dropping the oldest. backupName
    // replaces the file's name when given; a null extension means "bak". True when the copy was
    // made, or when path cannot be read (nothing to back up).
    static bool MakeBackup(const char* path, const char* backupName, const char* extension, int count);
    // Full path of backup generation (0 = newest) for path; empty when path cannot be split.
    static std::string BackupPath(const char* path, const char* backupName, const char* extension, int generation);

    void SetModifiedFlag(bool modified = true);
    bool IsModified() const { return m_modified; }
    // Where the edit history marks the document modified (see CWorkspaceHistory::SetModifiedFlag).
    // The document takes it back from the history when it is destroyed.
    bool* ModifiedFlag() { return &m_modified; }

    // Stores path (null or empty: none) and derives the title from it.
    void SetWorkspacePath(const char* path);
    // The stored path, or null for a workspace that was never opened or saved.
    const char* GetWorkspacePath() const;
    // The file name without directory and extension, or "Untitled".
    const std::string& GetTitle() const { return m_title; }

    // The chunks of the opened file that this version does not read; every save writes them back.
    const std::vector<CKeptChunk>& KeptChunks() const { return m_keptChunks; }

    void SetChangeListener(ChangeListener listener) { m_listener = std::move(listener); }

    // Where copies of unsaved work go (not owned; null: none are kept). A clean save, a "No" to
    // "Save changes" and a workspace replaced by another remove the copy.
    void SetRecoveryStore(CRecoveryStore* store) { m_recovery = store; }
    // Writes a copy of the workspace as it is now into the recovery store, through the same writer
    // as a save: built here, written on a thread of its own unless wait is true. False when there
    // is no store, the workspace cannot be built or the last copy is still being written.
    bool WriteRecoveryCopy(bool wait);
    // Without a prompt, the question is answered Cancel: nothing is ever lost unasked.
    void SetSaveChangesPrompt(SaveChangesPrompt prompt) { m_prompt = std::move(prompt); }

private:
    enum class SaveResult { Written, Abandoned, Failed };

    SaveResult Save(const char* path);
    // Reads the workspace at readPath in place of the current one, searching pictures beside
    // ownPath too. True when the file could be read at all (see OnOpenDocument); *whole tells
    // whether every section loaded.
    bool Open(const std::string& readPath, const std::string& ownPath, bool* whole);
    void RemoveRecoveryCopy();
    // The reason path cannot be opened as a workspace, or empty when it can.
    std::string WhyNotAWorkspace(const char* path) const;
    void Notify(Change change);

    CMapPage* m_mapPage;
    CStringBuf m_path;
    std::string m_title = kUntitled;
    bool m_modified = false;
    ChangeListener m_listener;
    SaveChangesPrompt m_prompt;
    std::vector<CKeptChunk> m_keptChunks;
    CRecoveryStore* m_recovery = nullptr;
};
