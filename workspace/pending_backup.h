#pragma once
#include "workspace/replacement_file.h"

#include <string>
#include <vector>

// The newest backup of a file, copied before the file is replaced and put among the older backups
// only once the replacement succeeded. A save that fails at any step (the copy, or the write of the
// file itself) thus leaves every earlier generation as it was; an abandoned copy is removed.
class CPendingBackup
{
public:
    // Copies path beside its backups under a temporary name. generations: the backup names, newest
    // first. True when the copy is complete, and when there is nothing to back up (no file at path,
    // or nothing that can be read as one, or no generations). False, with the reason in
    // GetErrorText(), for a null path, an empty name, a generation that could not take its place
    // later (a folder, an over-long name), or a copy that failed.
    bool Prepare(const char* path, std::vector<std::string> generations);
    // Moves each generation one step older, dropping the oldest, and puts the copy in as the newest.
    // Generations that cannot move stay where they are. True when nothing was prepared; false when
    // the copy could not be put in place.
    bool Commit();

    // Why Prepare or Commit failed: "<file> : <reason>", naming the file that could not be made,
    // read or moved.
    const std::string& GetErrorText() const { return m_errorText; }

private:
    bool Fail(const std::string& text);

    std::vector<std::string> m_generations;
    CReplacementFile m_copy;
    bool m_prepared = false;
    std::string m_errorText;
};
