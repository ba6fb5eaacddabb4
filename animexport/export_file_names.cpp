#include "animexport/export_file_names.h"

#include <QString>

namespace {

// The longest name a folder takes.
constexpr size_t kMaxFileName = 255;
// The workspace's part of a name is cut to this.
constexpr size_t kMaxName = 100;
// What a claimed name adds to the prefix and the workspace's part at most: "-", "-" and a number
// of up to 10 digits, "." and an extension of up to 4 bytes.
constexpr size_t kMaxAdded = 1 + 11 + 5;
constexpr size_t kMaxPrefix = kMaxFileName - kMaxName - kMaxAdded;

bool Kept(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
}

// True when byte starts a UTF-8 character (it is not a continuation byte).
bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

bool IsUtf8(const std::string& text)
{
    const QString decoded = QString::fromUtf8(text.data(), qsizetype(text.size()));
    return decoded.toUtf8() == QByteArray(text.data(), qsizetype(text.size()));
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

bool CExportFileNames::Choose(const std::string& jsonPath, std::string* error)
{
    const size_t slash = jsonPath.find_last_of('/');
    m_folder = slash == std::string::npos ? std::string() : jsonPath.substr(0, slash + 1);
    m_jsonName = slash == std::string::npos ? jsonPath : jsonPath.substr(slash + 1);
    m_taken.clear();
    if (m_jsonName.empty() || m_jsonName == "." || m_jsonName == "..") {
        *error = "\"" + jsonPath + "\" names a folder, not a file";
        return false;
    }
    if (m_jsonName.size() > kMaxFileName) {
        *error = "the file name is longer than a folder takes (" + std::to_string(kMaxFileName) + " bytes)";
        return false;
    }
    if (!IsUtf8(m_jsonName)) {
        *error = "the file name is not UTF-8, so the JSON could not name its picture";
        return false;
    }
    // The other files are named after the chosen one without ".json", cut at a character so that
    // every name claimed fits a folder.
    m_prefix = EndsWith(m_jsonName, ".json") ? m_jsonName.substr(0, m_jsonName.size() - 5) : m_jsonName;
    if (m_prefix.size() > kMaxPrefix) {
        size_t cut = kMaxPrefix;
        while (cut > 0 && !StartsCharacter(m_prefix[cut])) --cut;
        m_prefix.erase(cut);
    }
    m_taken.insert(m_jsonName);
    return true;
}

std::string CExportFileNames::PageName(int32_t page, const std::string& extension)
{
    if (page == 0 && extension == "json") return m_jsonName;
    return Claim(page == 0 ? m_prefix : m_prefix + "-" + std::to_string(page + 1), extension);
}

std::string CExportFileNames::GifName(const std::string& animationName)
{
    return Claim(m_prefix + "-" + Safe(animationName), "gif");
}

std::string CExportFileNames::Claim(const std::string& stem, const std::string& extension)
{
    std::string file = stem + "." + extension;
    for (int n = 2; m_taken.count(file) != 0; ++n) file = stem + "-" + std::to_string(n) + "." + extension;
    m_taken.insert(file);
    return file;
}

std::string CExportFileNames::Safe(const std::string& text)
{
    std::string safe = text.substr(0, kMaxName);
    for (char& c : safe)
        if (!Kept(c)) c = '_';
    if (safe.empty() || safe == "." || safe == "..") safe.insert(safe.begin(), '_');
    return safe;
}
