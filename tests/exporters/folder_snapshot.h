#pragma once
#include <map>
#include <ostream>
#include <string>

// Everything below a folder as an export may change it: each entry's path relative to the folder,
// its kind, mode and owner, and the bytes of a file (the target of a symbolic link). Two
// snapshots are equal when nothing was added, removed or changed.
class CFolderSnapshot
{
public:
    explicit CFolderSnapshot(const std::string& folder);

    bool operator==(const CFolderSnapshot& other) const { return m_entries == other.m_entries; }
    // One line per entry (its bytes as their size and a checksum), for a failed comparison.
    friend void PrintTo(const CFolderSnapshot& snapshot, std::ostream* out);

private:
    struct Entry
    {
        char kind; // 'f' file, 'd' folder, 'l' symbolic link, '?' other
        unsigned mode, owner, group;
        std::string bytes;
        bool operator==(const Entry&) const = default;
    };
    std::map<std::string, Entry> m_entries;
};
