#pragma once
// What the picture tests share: fields for files assembled byte by byte, and test names made from
// fixture file names.
#include <cctype>
#include <cstdint>
#include <string>

inline std::string Le16(int v) { return std::string{char(v & 255), char((v >> 8) & 255)}; }
inline std::string Le32(uint32_t v) { return Le16(int(v & 0xFFFF)) + Le16(int(v >> 16)); }
inline std::string Be16(int v) { return std::string{char((v >> 8) & 255), char(v & 255)}; }
inline std::string Be32(uint32_t v) { return Be16(int(v >> 16)) + Be16(int(v & 0xFFFF)); }

// A fixture's file name as a test name: every character other than a letter or digit becomes '_'.
inline std::string TestNameOfFile(std::string file)
{
    for (char& ch : file)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return file;
}
