#pragma once
#include <set>
#include <string>

// The names of the files one export writes into its folder: each made from a workspace name that
// may hold any character, none twice, none longer than a folder takes (255 bytes).
class CFileNames
{
public:
    // Takes name as it is (the user chose it); later claims of it get another name.
    void Reserve(const std::string& name) { m_taken.insert(name); }
    // "prefix-name.extension" with name made safe for a file name and prefix as Prefix gives it;
    // "-2", "-3"... after the name when that is taken. extension has at most 3 bytes.
    std::string Claim(const std::string& prefix, const std::string& name, const std::string& extension);

    // The part of the user's chosen name that the names of the other files start with: stem as
    // bytes an XML attribute holds unchanged (the TMX names the files it refers to, and a reader
    // must find them by those bytes), each other byte and every ':' (which makes Tiled read a name
    // as a URL) '_', cut at a character so that every claimed name fits a folder.
    static std::string Prefix(const std::string& stem);
    // text with every character that is not a letter, digit, '-', '_' or '.' replaced by '_', cut to
    // 100 bytes; never empty, "." or "..".
    static std::string Safe(const std::string& text);

private:
    std::set<std::string> m_taken;
};
