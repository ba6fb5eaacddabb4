/*
 * Manages one heap buffer of NUL-terminated bytes, with null as a state of its own beside "".
 * Assigning a text and appending both end in Replace, which fills a new buffer before it frees the
 * old one, so a failed allocation changes nothing. Lowercasing and character replacement work in
 * place and need no memory. Find and FindReverse share one matching helper.
 */
#include "foundation/string_buf.h"

#include "foundation/heap.h"

#include <cstdio>
#include <cstring>

namespace {

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool SameChar(char a, char b, int caseSensitive)
{
    return caseSensitive == 1 ? a == b : AsciiLower(a) == AsciiLower(b);
}

// True when pattern occurs in text at position (text long enough is checked by the NUL).
bool MatchesAt(const char* text, const char* pattern, int caseSensitive)
{
    // An empty pattern matches at once, so Find returns start for it when start lies inside the
    // text.
    for (; *pattern; ++text, ++pattern)
        if (!*text || !SameChar(*text, *pattern, caseSensitive)) return false;
    return true;
}

} // namespace

CStringBuf::CStringBuf(const char* text)
{
    // A failed allocation leaves the string null, as a constructor has no result to report it
    // with.
    Assign(text);
}

CStringBuf::CStringBuf(const CStringBuf& other)
{
    Assign(other.m_text);
}

CStringBuf::CStringBuf(int32_t value)
{
    // The longest value, -2147483648, needs 12 bytes with its terminator.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    Assign(digits);
}

CStringBuf::~CStringBuf()
{
    QmFree(m_text);
}

CStringBuf& CStringBuf::operator=(const CStringBuf& other)
{
    Assign(other.m_text);
    return *this;
}

CStringBuf& CStringBuf::operator=(const char* text)
{
    Assign(text);
    return *this;
}

int32_t CStringBuf::Length() const
{
    return m_text ? int32_t(std::strlen(m_text)) : 0;
}

bool CStringBuf::Replace(const char* first, const char* second, int64_t minSize)
{
    size_t firstLength = std::strlen(first);
    size_t secondLength = std::strlen(second);
    size_t size = firstLength + secondLength + 1;
    // minSize can only raise the size: appending "cd" to "ab" needs 5 bytes, but Append asks for
    // 6.
    if (minSize > int64_t(size)) size = size_t(minSize);
    auto buffer = static_cast<char*>(QmAlloc(size));
    if (!buffer) return false;
    // Neither copy below brings a terminator; these zeros supply it.
    std::memset(buffer, 0, size);
    std::memcpy(buffer, first, firstLength);
    std::memcpy(buffer + firstLength, second, secondLength);
    // Only now may the old buffer go: either source may have pointed into it.
    QmFree(m_text);
    m_text = buffer;
    return true;
}

bool CStringBuf::SetLength(int32_t n)
{
    return QmResizeText(m_text, n);
}

bool CStringBuf::Assign(const char* text)
{
    if (!text) {
        QmFree(m_text);
        m_text = nullptr;
        return true;
    }
    // Two bytes more than the text, as SetLength(length + 1) gives.
    return Replace(text, "", int64_t(std::strlen(text)) + 2);
}

bool CStringBuf::Assign(const CStringBuf& other)
{
    return Assign(other.m_text);
}

CStringBuf& CStringBuf::Append(const char* text)
{
    if (text) {
        // A null string counts as "" here, so appending even "" to it makes the text non-null.
        const char* own = m_text ? m_text : "";
        Replace(own, text, int64_t(std::strlen(own)) + int64_t(std::strlen(text)) + 2);
    }
    return *this;
}

CStringBuf& CStringBuf::Append(const CStringBuf& other)
{
    return Append(other.m_text);
}

int32_t CStringBuf::Find(const char* pattern, int32_t start, int caseSensitive) const
{
    int32_t length = Length();
    if (!pattern || start < 0 || start >= length) return -1;
    for (int32_t p = start; p < length; ++p)
        if (MatchesAt(m_text + p, pattern, caseSensitive)) return p;
    return -1;
}

int32_t CStringBuf::FindReverse(const char* pattern, int32_t start, int caseSensitive) const
{
    int32_t length = Length();
    if (start == -1) start = length - 1;
    if (!pattern || start < 0 || start >= length) return -1;
    // Searching forward from start first; when nothing lies at or after start, stepping the search
    // start back finds the occurrence nearest before it.
    int32_t ahead = Find(pattern, start, caseSensitive);
    // In "abcabc", searching for "bc" from 2 gives 4, although the occurrence at 1 is nearer. From
    // 5 nothing lies ahead, and the loop below steps back to 4.
    if (ahead != -1) return ahead;
    for (int32_t p = start - 1; p >= 0; --p)
        if (MatchesAt(m_text + p, pattern, caseSensitive)) return p;
    return -1;
}

void CStringBuf::MakeLower()
{
    for (char* c = m_text; c && *c; ++c) *c = AsciiLower(*c);
}

void CStringBuf::ReplaceChar(char from, char to, int caseSensitive)
{
    if (from == '\0') return;
    for (char* c = m_text; c && *c; ++c) {
        if (!SameChar(*c, from, caseSensitive)) continue;
        *c = to;
        // Going on would step past the new terminator into the cut-off rest.
        if (to == '\0') break; // the text ends here now
    }
}

bool CStringBuf::Equals(const CStringBuf& other) const
{
    // Two null strings do not compare equal, nor does null equal "".
    return m_text && other.m_text && std::strcmp(m_text, other.m_text) == 0;
}

CStringBuf operator+(const CStringBuf& left, const char* right)
{
    CStringBuf result(left);
    // When this runs out of memory, the result holds only the copy of left.
    result.Append(right);
    return result;
}

CStringBuf operator+(const CStringBuf& left, const CStringBuf& right)
{
    // A null right adds nothing, because Append skips a null source.
    return left + right.Text();
}
