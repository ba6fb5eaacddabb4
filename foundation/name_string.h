#pragma once
#include <cstdint>

// Name string of model records and of the records exchanged with export plugins. Its text lives on
// the C heap (malloc/free), which the editor and its plugins share, so either side can release a
// text the other allocated. The layout, a virtual table pointer followed by the text pointer, is
// part of the plugin interface.
class CNameString
{
public:
    CNameString() = default;
    CNameString(const CNameString& other);
    virtual ~CNameString();

    CNameString& operator=(const CNameString& other);

    const char* Text() const { return m_text; }
    int32_t Length() const;
    // As CStringBuf::SetLength.
    bool SetLength(int32_t n);
    // Copies the source text. A null source frees the text, leaves it null and returns false.
    bool Assign(const char* text);
    bool Assign(const CNameString& other);

private:
    char* m_text = nullptr;
};
