#pragma once
#include <cstdint>

// Heap string for paths, directories, file names and extensions. The text is NUL-terminated 8-bit
// text or null (the empty string); copies are deep. Operations that need memory report failure
// with false (or leave the string unchanged) instead of throwing.
//
// Searches take a case-sensitive flag: 1 compares bytes as they are; any other value compares
// ASCII letters without regard to case, and the index returned still refers to the text itself.
class CStringBuf
{
public:
    CStringBuf() = default;
    CStringBuf(const char* text);
    CStringBuf(const CStringBuf& other);
    // The decimal form of value.
    explicit CStringBuf(int32_t value);
    virtual ~CStringBuf();

    CStringBuf& operator=(const CStringBuf& other);
    CStringBuf& operator=(const char* text);

    const char* Text() const { return m_text; }
    // The text, or "" for a null string: for callers that need a C string whatever the state.
    const char* TextOrEmpty() const { return m_text ? m_text : ""; }
    int32_t Length() const;

    // Replaces the buffer by n + 1 zero bytes holding the first (at most n) characters of the old
    // text. False, text unchanged, when memory cannot be obtained or n is negative.
    bool SetLength(int32_t n);

    // A null source makes the string null (true). The source may point into this string's buffer.
    bool Assign(const char* text);
    bool Assign(const CStringBuf& other);

    // Appends the source; when memory cannot be obtained the string stays unchanged.
    CStringBuf& Append(const char* text);
    CStringBuf& Append(const CStringBuf& other);

    // Index of the first occurrence of pattern at or after start, or -1 (also for a null pattern
    // or a start outside the text).
    int32_t Find(const char* pattern, int32_t start = 0, int caseSensitive = 1) const;
    // From start (-1: the last character) backwards: the first position p for which Find(pattern,
    // p) succeeds gives the result. So the last occurrence when start is the last character, else
    // the first occurrence at or after start or, failing that, the last one before it.
    int32_t FindReverse(const char* pattern, int32_t start = -1, int caseSensitive = 1) const;

    void MakeLower();
    // Replaces every occurrence of from by to (from '\0' replaces nothing; to '\0' ends the text at
    // the first occurrence).
    void ReplaceChar(char from, char to, int caseSensitive = 1);

    // True when both texts are non-null and equal byte for byte.
    bool Equals(const CStringBuf& other) const;

private:
    // Builds "<first><second>" in a new buffer of at least minSize bytes and takes it.
    bool Replace(const char* first, const char* second, int64_t minSize);

    char* m_text = nullptr;
};

CStringBuf operator+(const CStringBuf& left, const char* right);
CStringBuf operator+(const CStringBuf& left, const CStringBuf& right);
