#include "file_names.h"

namespace {

// A name longer than this is cut: folders refuse names of more than 255 bytes, and the prefix,
// suffix, extension and temporary ending need room.
constexpr size_t kMaxName = 100;

bool Kept(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
}

} // namespace

std::string CFileNames::Safe(const std::string& text)
{
    std::string safe = text.substr(0, kMaxName);
    for (char& c : safe)
        if (!Kept(c)) c = '_';
    if (safe.empty() || safe == "." || safe == "..") safe.insert(safe.begin(), '_');
    return safe;
}

std::string CFileNames::Claim(const std::string& prefix, const std::string& name, const std::string& extension)
{
    const std::string stem = prefix + "-" + Safe(name);
    std::string file = stem + "." + extension;
    for (int n = 2; m_taken.count(file) != 0; ++n) file = stem + "-" + std::to_string(n) + "." + extension;
    m_taken.insert(file);
    return file;
}
