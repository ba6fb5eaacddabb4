/*
 * Turns a byte string into a quoted JSON string that is itself well-formed UTF-8. JsonString walks
 * the bytes and, at each one from 0x80 up, asks Utf8SequenceLength whether a whole sequence starts
 * there; ASCII is copied or escaped.
 */
#include "tools/json_text.h"

#include <cstdint>
#include <cstdio>

namespace {

// Length of the well-formed UTF-8 sequence at text[i], or 0 when the byte there does not start one.
size_t Utf8SequenceLength(const std::string& text, size_t i)
{
    // Past the end a byte reads as 0, which is no continuation byte, so a sequence cut off by the
    // end yields 0.
    const auto byte = [&](size_t k) { return k < text.size() ? uint8_t(text[k]) : uint8_t(0); };
    const uint8_t first = byte(i);
    const auto continuation = [&](size_t k) { return (byte(k) & 0xC0) == 0x80; };
    if (first >= 0xC2 && first <= 0xDF) return continuation(i + 1) ? 2 : 0;
    if (first >= 0xE0 && first <= 0xEF) {
        const uint8_t second = byte(i + 1);
        // E0 before less than A0 would be an overlong form, ED before more than 9F a UTF-16
        // surrogate.
        if ((first == 0xE0 && second < 0xA0) || (first == 0xED && second > 0x9F)) return 0;
        return continuation(i + 1) && continuation(i + 2) ? 3 : 0;
    }
    if (first >= 0xF0 && first <= 0xF4) {
        const uint8_t second = byte(i + 1);
        if ((first == 0xF0 && second < 0x90) || (first == 0xF4 && second > 0x8F)) return 0;
        return continuation(i + 1) && continuation(i + 2) && continuation(i + 3) ? 4 : 0;
    }
    return 0;
}

} // namespace

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const uint8_t c = uint8_t(text[i]);
        if (c >= 0x80) {
            const size_t length = Utf8SequenceLength(text, i);
            if (length) {
                out.append(text, i, length);
                i += length;
            } else {
                // 0xE9 becomes C3 A9: its top two bits go into the first byte, the low six into
                // the second.
                out += char(0xC0 | (c >> 6));
                out += char(0x80 | (c & 0x3F));
                ++i;
            }
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += char(c);
        }
        ++i;
    }
    return out + "\"";
}
