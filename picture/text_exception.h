#pragma once
#include <cstdint>
#include <string>

// The one exception type of picture decoding and bitmap creation: a numeric code and an owned text
// meant for the user (shown as it stands in a message box).
class CTextException
{
public:
    // Codes with a fixed meaning. Callers may show the text without looking at the code.
    enum Code : int32_t {
        kPathNotFound = 3,   // opening: a directory on the path does not exist
        kOpenFailed = 4,     // opening: any other reason (a missing file among them)
        kAccessDenied = 5,   // opening: permission, sharing or mapping failure
        kUnknownFileType = 8,
        kOutOfMemory = 10,   // the bitmap could not be made
        kEndOfFile = 11,     // a read past the end of the data
        kCorruptData = 12,   // the file breaks its own format's rules
        kUnsupported = 13,   // a valid variant of a format that the kit does not read
        kBadArgument = 14,   // a bitmap operation called with arguments it cannot honour
    };

    CTextException(int32_t code, std::string text);

    int32_t getCode() const { return m_code; }
    const std::string& getText() const { return m_text; }

    // "Decoder error: <reason>\n", the form of every failure raised while opening, recognising or
    // decoding a file (bitmap creation and end of data excepted).
    static CTextException Decoder(int32_t code, const std::string& reason);
    static CTextException EndOfFile();
    static CTextException OutOfMemory();

private:
    int32_t m_code;
    std::string m_text;
};
