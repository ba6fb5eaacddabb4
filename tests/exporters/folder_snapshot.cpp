/*
 * Walks a folder recursively into a map keyed by relative path, so that two snapshots compare
 * independently of where the folder lies and in which order the system lists it.
 */
#include "tests/exporters/folder_snapshot.h"

#include "tests/support/temp_dir_helpers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

char Kind(mode_t mode) { return S_ISREG(mode) ? 'f' : S_ISDIR(mode) ? 'd' : S_ISLNK(mode) ? 'l' : '?'; }

std::string LinkTarget(const std::string& path)
{
    // With an error code given, an unreadable link yields an empty target instead of an exception.
    std::error_code error;
    return std::filesystem::read_symlink(path, error).string();
}

} // namespace

CFolderSnapshot::CFolderSnapshot(const std::string& folder)
{
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string path = item.path().string();
        struct stat s{};
        // lstat describes a link itself, not what it points to; an entry that can't be examined is
        // left out.
        if (::lstat(path.c_str(), &s) != 0) continue;
        Entry entry{Kind(s.st_mode), unsigned(s.st_mode & 07777), unsigned(s.st_uid), unsigned(s.st_gid), {}};
        if (entry.kind == 'f') entry.bytes = ReadWholeFile(path);
        if (entry.kind == 'l') entry.bytes = LinkTarget(path);
        m_entries[item.path().lexically_relative(folder).string()] = entry;
    }
}

void PrintTo(const CFolderSnapshot& snapshot, std::ostream* out)
{
    for (const auto& [path, e] : snapshot.m_entries) {
        // An entry without bytes prints this start value, 811c9dc5 in hex.
        uint32_t sum = 2166136261u; // FNV-1a
        for (char c : e.bytes) sum = (sum ^ uint8_t(c)) * 16777619u;
        *out << "\n  " << e.kind << ' ' << std::oct << e.mode << std::dec << ' ' << e.owner << ':' << e.group << ' '
             << e.bytes.size() << "B #" << std::hex << sum << std::dec << ' ' << path;
    }
}
