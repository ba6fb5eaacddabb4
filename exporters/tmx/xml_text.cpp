/*
 * Turns arbitrary bytes into text that an XML attribute can hold. Both functions walk the input
 * from left to right, copying whole UTF-8 sequences that pass one shared test and substituting for
 * a single byte wherever that test fails. They differ in the characters that have an entity:
 * XmlAttribute writes the entity, while XmlSafeText keeps the character itself.
 */
#include "xml_text.h"

#include <cstdint>

namespace {

// The length of the well-formed UTF-8 sequence of a character XML allows at s, or 0.
size_t Utf8Length(const unsigned char* s)
{
    const unsigned char c = s[0];
    size_t length = 0;
    uint32_t code = 0;
    if (c < 0x80) return c >= 0x20 ? 1 : 0;
    if ((c & 0xE0) == 0xC0) length = 2, code = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) length = 3, code = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) length = 4, code = c & 0x07;
    else return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0; // also stops at the terminating NUL
        code = code << 6 | (s[i] & 0x3F);
    }
    // Indexed by length, this rejects overlong forms: C0 80 decodes to 0 in two bytes, below the
    // 0x80 that two bytes need at least.
    static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool allowed = code >= kSmallest[length] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) &&
                         code != 0xFFFE && code != 0xFFFF;
    return allowed ? length : 0;
}

const char* Entity(char c)
{
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\t': return "&#9;";
    case '\n': return "&#10;";
    case '\r': return "&#13;";
    default: return nullptr;
    }
}

} // namespace

std::string XmlAttribute(const char* text)
{
    std::string out;
    const auto* s = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*s) {
        if (const char* entity = Entity(char(*s))) {
            out += entity;
            ++s;
        } else if (const size_t length = Utf8Length(s)) {
            out.append(reinterpret_cast<const char*>(s), length);
            s += length;
        } else {
            // Only one byte is given up and the next is tried afresh: C3 41 becomes "?A".
            out += '?';
            ++s;
        }
    }
    return out;
}

std::string XmlSafeText(const std::string& text, char replacement)
{
    std::string out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.c_str());
    const auto* end = s + text.size();
    while (s < end) {
        // Tab, line feed and carriage return need the Entity test, since Utf8Length gives 0 for
        // them.
        const size_t length = Entity(char(*s)) ? 1 : Utf8Length(s);
        if (length) out.append(reinterpret_cast<const char*>(s), length);
        else out += replacement;
        s += length ? length : 1;
    }
    return out;
}
