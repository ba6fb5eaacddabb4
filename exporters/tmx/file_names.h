#pragma once
#include <set>
#include <string>

// The names of the files one export writes into its folder: each made from a workspace name that
// may hold any character, none twice.
class CFileNames
{
public:
    // Takes name as it is (the user chose it); later claims of it get another name.
    void Reserve(const std::string& name) { m_taken.insert(name); }
    // "prefix-name.extension" with name made safe for a file name (prefix is the user's choice);
    // "-2", "-3"... after the name when that is taken.
    std::string Claim(const std::string& prefix, const std::string& name, const std::string& extension);

    // text with every character that is not a letter, digit, '-', '_' or '.' replaced by '_', cut to
    // 100 bytes; never empty, "." or "..".
    static std::string Safe(const std::string& text);

private:
    std::set<std::string> m_taken;
};
