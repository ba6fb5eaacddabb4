#include "file_names.h"

namespace {

// A name longer than this is cut: folders refuse names of more than 255 bytes, and the suffix,
// extension and temporary ending need room.
constexpr size_t kMaxStem = 180;

bool Kept(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
}

} // namespace

std::string CFileNames::Safe(const std::string& text)
{
    std::string safe = text.substr(0, kMaxStem);
    for (char& c : safe)
        if (!Kept(c)) c = '_';
    // A leading dot would hide the file, and "." or ".." name folders.
    if (safe.empty() || safe[0] == '.') safe.insert(safe.begin(), '_');
    return safe;
}

std::string CFileNames::Claim(const std::string& stem, const std::string& extension)
{
    const std::string safe = Safe(stem);
    std::string name = safe + "." + extension;
    for (int n = 2; m_taken.count(name) != 0; ++n) name = safe + "-" + std::to_string(n) + "." + extension;
    m_taken.insert(name);
    return name;
}
