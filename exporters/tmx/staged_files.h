#pragma once
#include <string>
#include <vector>

// Files written under temporary names in their own folders and put in place together only when
// every one of them was written: an export that fails half way leaves the targets as they were and
// no partly written file behind.
class CStagedFiles
{
public:
    CStagedFiles() = default;
    CStagedFiles(const CStagedFiles&) = delete;
    CStagedFiles& operator=(const CStagedFiles&) = delete;
    // Removes the temporary files of an export that was not committed.
    ~CStagedFiles();

    // Writes bytes to a new temporary file beside target; false (with a line on stderr) when the
    // folder refuses it.
    bool Stage(const std::string& target, const std::string& bytes);
    // Renames every staged file onto its target; false when one could not be renamed.
    bool Commit();

private:
    struct Staged
    {
        std::string temporary, target;
    };
    std::vector<Staged> m_files;
};
