#pragma once
#include <string>
#include <vector>

// Files written under temporary names beside their targets and put in place together only when
// every one of them was written: all or nothing. Each target is checked before anything is
// written for it (a folder in the way, a file or folder that may not be written). A commit keeps
// every file it replaces aside until all renames succeeded; one that fails half way puts the old
// files back and removes the new ones, so the folders are left exactly as they were. A replaced
// file's successor keeps its mode, and its owner where the process may give it.
// (The Tiled exporter has its own copy: a plugin is built against the plugin header alone.)
class CStagedExportFiles
{
public:
    CStagedExportFiles() = default;
    CStagedExportFiles(const CStagedExportFiles&) = delete;
    CStagedExportFiles& operator=(const CStagedExportFiles&) = delete;
    // Removes the temporary files of an export that was not committed.
    ~CStagedExportFiles();

    // False (with a line in *error) when target cannot be written: a folder or something else that
    // is not a plain file is in its way, it or its folder may not be written, its folder is missing.
    static bool Check(const std::string& target, std::string* error);
    // Checks target and writes bytes to a new temporary file beside it; false (with a line on
    // stderr) when either fails.
    bool Stage(const std::string& target, const std::string& bytes);
    // Renames every staged file onto its target; false (with a line in Error()), every target as it
    // was before, when one could not be put in place.
    bool Commit();
    // The targets the last commit replaced, in the order they were staged.
    const std::vector<std::string>& Replaced() const { return m_replaced; }
    // What went wrong, a line for each thing, since this was made.
    const std::string& Error() const { return m_error; }

private:
    struct Staged
    {
        std::string temporary, target;
        std::string aside;      // the old file's second name while the commit runs, or empty
        bool movedAside = false; // aside is the old file's only name (the folder has no hard links)
    };
    bool PutInPlace(Staged& file);
    bool KeepAside(Staged& file);
    void PutBack(Staged& file);
    void RollBack(size_t placed);
    void Finish();

    std::vector<Staged> m_files;
    std::vector<std::string> m_replaced;
    std::string m_error;
};
