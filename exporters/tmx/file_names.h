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
    // stem made safe for a file name, with extension; "-2", "-3"... after the stem when taken.
    std::string Claim(const std::string& stem, const std::string& extension);

    // text with every character that is not a letter, digit, '-', '_' or '.' (and a leading '.')
    // replaced by '_'; never empty.
    static std::string Safe(const std::string& text);

private:
    std::set<std::string> m_taken;
};
