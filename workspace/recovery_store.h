#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CWorkspaceFile;

// Where copies of unsaved work wait in case the editor does not close normally: a folder per
// running editor under the user's data folder ($XDG_DATA_HOME/Quillmere/recovery, by default
// ~/.local/share/Quillmere/recovery), holding the copy (a workspace file), a small description of
// it and a lock file. The editor holds the lock as long as it runs; the system releases it when the
// process ends in any way, so a folder whose lock can be taken belongs to an editor that is gone,
// and only such folders are ever offered: editors running at once never take each other's copies.
//
// The copy is built by the caller (on the thread that owns the models) and written here on a
// thread of its own, through the same writer as a save, so that writing it never holds up the
// user's work.
class CRecoveryStore
{
public:
    // A copy left by an editor that is gone.
    struct Copy
    {
        std::string folder;   // the folder it lies in
        std::string file;     // the workspace file of the copy
        std::string original; // the path of the workspace it is a copy of; empty for an untitled one
        std::string title;    // the workspace's title when the copy was written
        int64_t time = 0;     // when it was written, in seconds since the epoch
    };

    static constexpr const char* kCopyName = "workspace.qmws";
    static constexpr const char* kInfoName = "info";
    static constexpr const char* kLockName = "lock";

    // root: the folder holding the editors' folders (the user's by default).
    explicit CRecoveryStore(std::string root = DefaultRoot());
    // Waits for a copy being written, then lets go of the lock (the folder stays unless Close ran).
    ~CRecoveryStore();
    CRecoveryStore(const CRecoveryStore&) = delete;
    CRecoveryStore& operator=(const CRecoveryStore&) = delete;

    static std::string DefaultRoot();

    // Makes and locks this editor's folder; false (nothing kept then) when that cannot be done.
    bool Open();
    bool IsOpen() const { return m_lock != -1; }
    const std::string& Folder() const { return m_folder; }

    // The copies of editors that are gone, oldest first. Their locks stay with this store until
    // each is adopted or discarded (or the store goes), so that no other editor offers them too.
    // Folders of editors that are gone and left no copy are removed on the way.
    std::vector<Copy> FindOrphans();
    // Takes over an orphan's copy as this editor's own (it was opened again), and removes its folder.
    bool Adopt(const Copy& orphan);
    // Removes an orphan's folder and copy.
    void Discard(const Copy& orphan);

    // Writes the file, built keeping its layer lines (CWorkspaceFile::BuildKeepingLayerLines), as
    // this editor's copy of the workspace at original (empty: untitled) titled title. The lines
    // are copied in and the file written on a thread of its own unless wait is true; the file goes
    // (letting its lines go) here, on the caller's thread, once that is done. False, writing
    // nothing, while the store is not open or (without wait) the last copy is still being written.
    bool WriteCopy(std::unique_ptr<CWorkspaceFile> file, const std::string& original, const std::string& title,
                   int64_t time, bool wait);
    // True while a copy is being written.
    bool IsWriting() const;
    // Waits for a copy being written; true when the last copy written is complete.
    bool WaitForCopy();
    // True when this editor has a complete copy on disk.
    bool HasCopy() const;
    // Removes this editor's copy (the work was saved, or is not wanted).
    void RemoveCopy();
    // Removes this editor's folder: the editor closes normally.
    void Close();

private:
    struct Writing;

    std::string Path(const char* name) const { return m_folder + "/" + name; }
    // Joins the writing thread when it is done, or (wait) when it is not.
    void Collect(bool wait);
    // Lets go of the lock this store holds on an orphan's folder.
    void Release(const std::string& folder);

    std::string m_root;
    std::string m_folder;
    int m_lock = -1;
    std::unique_ptr<Writing> m_writing;
    bool m_lastWritten = false;
    std::vector<std::pair<std::string, int>> m_orphanLocks; // folder, locked descriptor
};
