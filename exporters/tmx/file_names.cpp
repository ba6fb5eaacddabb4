#include "file_names.h"

#include "xml_text.h"

namespace {

// The longest name a folder takes.
constexpr size_t kMaxFileName = 255;
// The workspace's part of a name is cut to this.
constexpr size_t kMaxName = 100;
// What a claimed name adds to the prefix and the workspace's part at most: "-", "-" and a number
// of up to 10 digits, "." and an extension of up to 3 bytes.
constexpr size_t kMaxAdded = 1 + 11 + 4;
constexpr size_t kMaxPrefix = kMaxFileName - kMaxName - kMaxAdded;

bool Kept(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
}

// True when byte starts a UTF-8 character (it is not a continuation byte).
bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

} // namespace

std::string CFileNames::Prefix(const std::string& stem)
{
    std::string prefix = XmlSafeText(stem, '_');
    // Tiled reads a name that starts with letters and a colon as a URL ("level:2-tiles.png").
    for (char& c : prefix)
        if (c == ':') c = '_';
    if (prefix.size() <= kMaxPrefix) return prefix;
    size_t cut = kMaxPrefix;
    while (cut > 0 && !StartsCharacter(prefix[cut])) --cut;
    prefix.erase(cut);
    return prefix;
}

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
