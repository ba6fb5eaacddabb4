/*
 * Walks a directory tree depth first and hands matching files to a callback. Scan fixes the
 * absolute starting directory once, and ScanDirectory then lists one level, reports its files and
 * calls itself for the subdirectories. A false result from any level ends the whole walk, as every
 * caller passes it straight up.
 */
#include "foundation/directory_scan.h"

#include <algorithm>
#include <dirent.h>
#include <filesystem>
#include <fnmatch.h>
#include <sys/stat.h>
#include <vector>

namespace {

// Absolute, lexically normal form of directory with a trailing '/'.
std::string AbsoluteDirectory(const char* directory)
{
    std::error_code error;
    std::filesystem::path path = directory && *directory ? std::filesystem::path(directory) : std::filesystem::path(".");
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) absolute = path;
    std::string result = absolute.lexically_normal().string();
    // File and subdirectory names are appended directly to this text, so the slash has to be
    // there.
    if (result.empty() || result.back() != '/') result += '/';
    return result;
}

struct DirectoryListing
{
    std::vector<std::string> files;
    std::vector<std::string> subdirectories;
};

bool IsLink(const std::string& path)
{
    struct stat link;
    return lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
}

// The entries of directory, sorted by name; a directory that cannot be listed gives none. Links
// that cannot be followed count as files when brokenLinks is set.
DirectoryListing ListDirectory(const std::string& directory, bool brokenLinks)
{
    DirectoryListing listing;
    DIR* dir = opendir(directory.c_str());
    if (!dir) return listing;
    while (const dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::string full = directory + name;
        struct stat info;
        if (stat(full.c_str(), &info) != 0) {
            // Vanished, or a link that leads nowhere.
            if (brokenLinks && IsLink(full)) listing.files.push_back(name);
            continue;
        }
        if (!S_ISDIR(info.st_mode)) {
            listing.files.push_back(name);
            continue;
        }
        // A link to a parent directory would make the recursion go round in circles, so linked
        // directories are dropped here.
        if (!IsLink(full)) listing.subdirectories.push_back(name);
    }
    closedir(dir);
    std::sort(listing.files.begin(), listing.files.end());
    std::sort(listing.subdirectories.begin(), listing.subdirectories.end());
    return listing;
}

} // namespace

bool CDirectoryScan::Scan(const Callback& callback) const
{
    if (!m_pattern || !callback) return true;
    return ScanDirectory(AbsoluteDirectory(m_directory), callback);
}

bool CDirectoryScan::ScanDirectory(const std::string& directory, const Callback& callback) const
{
    // The listing is complete and its handle closed before callbacks or recursion begin, so a deep
    // tree does not pile up open directories.
    DirectoryListing listing = ListDirectory(directory, m_includeBrokenLinks);
    for (const std::string& name : listing.files) {
        if (fnmatch(m_pattern, name.c_str(), 0) != 0) continue;
        // Neither size counts the NUL: 4095 characters still fit in kMaxPath, 4096 do not.
        if (directory.size() + name.size() >= kMaxPath) return false;
        if (!callback(directory.c_str(), name.c_str())) return false;
    }
    if (m_recurse != 1) return true;
    for (const std::string& name : listing.subdirectories)
        if (!ScanDirectory(directory + name + "/", callback)) return false;
    return true;
}
