/*
 * Keeps one heap text per string, and each copy goes through Assign, which fills a new buffer
 * before freeing the old one, so a failed allocation leaves the earlier text in place.
 */
#include "foundation/name_string.h"

#include "foundation/heap.h"

#include <cstring>

CNameString::CNameString(const CNameString& other)
{
    Assign(other.m_text);
}

CNameString::~CNameString()
{
    QmFree(m_text);
}

CNameString& CNameString::operator=(const CNameString& other)
{
    Assign(other.m_text);
    return *this;
}

int32_t CNameString::Length() const
{
    return m_text ? int32_t(std::strlen(m_text)) : 0;
}

bool CNameString::SetLength(int32_t n)
{
    return QmResizeText(m_text, n);
}

bool CNameString::Assign(const char* text)
{
    if (!text) {
        QmFree(m_text);
        m_text = nullptr;
        return false;
    }
    size_t length = std::strlen(text);
    // One zero byte follows the terminator: "abc" takes 5 bytes.
    auto buffer = static_cast<char*>(QmAlloc(length + 2));
    if (!buffer) return false;
    std::memcpy(buffer, text, length + 1);
    buffer[length + 1] = '\0';
    // The source may point into the old text, so it is released only now.
    QmFree(m_text);
    m_text = buffer;
    return true;
}

bool CNameString::Assign(const CNameString& other)
{
    // Self-assignment copies nothing, yet still reports false for a null text.
    if (&other == this) return m_text != nullptr;
    return Assign(other.m_text);
}
