#pragma once
#include <set>
#include <string>

// The files one animation export writes, all beside the JSON file the user chose (OUT.json):
// OUT.png, the further pages OUT-2.png and OUT-2.json..., and the previews OUT-ANIMATION.gif. A
// workspace name may hold any character: it is made safe for a file name as the Tiled exporter
// makes it, no name is given twice and none is longer than a folder takes.
class CExportFileNames
{
public:
    // Takes the chosen JSON path. False with the reason in *error when its name cannot be a file's
    // (empty, ".", "..", a folder's name, longer than a folder takes, or not UTF-8, which the JSON
    // could not name its picture by).
    bool Choose(const std::string& jsonPath, std::string* error);

    const std::string& Folder() const { return m_folder; } // with its '/', or empty
    const std::string& JsonName() const { return m_jsonName; }
    // The name of page (0 first) of the atlas, or of its JSON ("png" or "json").
    std::string PageName(int32_t page, const std::string& extension);
    // OUT-NAME.gif for an animation's stored name, "-2", "-3"... after the name when that is taken.
    std::string GifName(const std::string& animationName);

    // text with every character that is not a letter, digit, '-', '_' or '.' replaced by '_', cut to
    // 100 bytes; never empty, "." or "..".
    static std::string Safe(const std::string& text);

private:
    std::string Claim(const std::string& stem, const std::string& extension);

    std::string m_folder, m_jsonName, m_prefix;
    std::set<std::string> m_taken;
};
