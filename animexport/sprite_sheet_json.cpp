/*
 * Builds the JSON text that describes one page of an atlas: its frames, its animations and the
 * facts about its picture. A plan entry names a frame by index, and the same index finds that
 * frame's placement, so both lists must run in the same order. The entry's key ties the parts
 * together: it names the member under "frames" and is repeated in the animation's list. Write is
 * called with one page at a time and leaves out what belongs to others.
 */
#include "animexport/sprite_sheet_json.h"

#include <charconv>
#include <cstdio>

#ifndef QM_VERSION
// Must be a string literal, because Write joins it to its neighbours at compile time.
#define QM_VERSION "0"
#endif

namespace {

// The JSON is written by appending to one string: an export of thousands of entries makes it
// hundreds of kilobytes, which temporaries would copy over and over.
class CJsonOut
{
public:
    // Keeps a reference, so the string must outlive this object.
    explicit CJsonOut(std::string* out) : m_out(*out) {}
    CJsonOut& operator<<(const char* text)
    {
        m_out += text;
        return *this;
    }
    CJsonOut& operator<<(int64_t value)
    {
        // The longest 64-bit value takes 20 characters with its sign. to_chars adds no terminator,
        // so the end comes from the returned pointer.
        char text[24];
        m_out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
        return *this;
    }
    CJsonOut& Quoted(const std::string& text)
    {
        CSpriteSheetJson::AppendQuoted(&m_out, text);
        return *this;
    }
    CJsonOut& Rect(int32_t x, int32_t y, int32_t w, int32_t h)
    {
        return *this << "{\"x\":" << x << ",\"y\":" << y << ",\"w\":" << w << ",\"h\":" << h << "}";
    }

private:
    std::string& m_out;
};

// Entries that show the same frame each get a member of their own, with the same rectangle but
// their own key, anchor and duration.
void FrameMember(CJsonOut& out, const CAnimationExportPlan& plan, const CAnimationExportPlan::Entry& entry,
                 const CAtlasPacker::Placement& at)
{
    const CAnimationExportPlan::Frame& frame = plan.Frames()[size_t(entry.frame)];
    const int32_t w = frame.image.Width(), h = frame.image.Height();
    out.Quoted(entry.key) << ":{\"frame\":";
    out.Rect(at.x, at.y, w, h) << ",\"rotated\":false,\"trimmed\":false,\"spriteSourceSize\":";
    out.Rect(0, 0, w, h) << ",\"sourceSize\":{\"w\":" << w << ",\"h\":" << h << "}";
    // A negative index means the entry has no anchor, and the member is then left out.
    if (entry.anchor >= 0) {
        const CHotSpot& anchor = frame.hotSpots[size_t(entry.anchor)];
        // The anchor is written as a fraction of the frame's size: x 16 in a frame 64 wide gives
        // 0.25. The cast to double prevents an integer division, and a hotspot outside the frame
        // gives a value below 0 or above 1.
        out << ",\"anchor\":{\"x\":" << CSpriteSheetJson::Number(double(anchor.x) / w).c_str()
            << ",\"y\":" << CSpriteSheetJson::Number(double(anchor.y) / h).c_str() << "}";
    }
    out << ",\"duration\":" << int64_t(entry.durationMs) << ",\"hotspots\":[";
    for (size_t i = 0; i < frame.hotSpots.size(); ++i)
        out << (i ? ",{\"x\":" : "{\"x\":") << frame.hotSpots[i].x << ",\"y\":" << frame.hotSpots[i].y << "}";
    out << "]}";
}

// The page an animation is listed on: that of its first shown entry, the first for one showing none.
int32_t HomePage(const CAnimationExportPlan::Animation& animation,
                 const std::vector<CAtlasPacker::Placement>& placements)
{
    // Gives every animation exactly one page, even when its frames are spread over several.
    return animation.entries.empty() ? 0 : placements[size_t(animation.entries.front().frame)].page;
}

} // namespace

std::string CSpriteSheetJson::Write(const CAnimationExportPlan& plan,
                                    const std::vector<CAtlasPacker::Placement>& placements, const Page& page)
{
    // Room for every member at once (a member is about 250 bytes and its key twice, with a hotspot
    // about 20), so that the text is never copied as it grows.
    size_t room = 1024;
    for (const CAnimationExportPlan::Animation& animation : plan.Animations()) {
        room += 2 * animation.nameUtf8.size();
        // A key of 10 bytes with two hotspots reserves 20 + 260 + 48 = 328 bytes. This is only an
        // estimate; a longer text still grows the string.
        for (const CAnimationExportPlan::Entry& entry : animation.entries)
            room += 2 * entry.key.size() + 260 + 24 * plan.Frames()[size_t(entry.frame)].hotSpots.size();
    }
    std::string text;
    text.reserve(room);
    CJsonOut out(&text);
    out << "{\"frames\":{";
    bool first = true;
    for (const CAnimationExportPlan::Animation& animation : plan.Animations()) {
        for (const CAnimationExportPlan::Entry& entry : animation.entries) {
            const CAtlasPacker::Placement& at = placements[size_t(entry.frame)];
            if (at.page != page.index) continue;
            // The separator goes before a member, not after it, since whether another entry on
            // this page follows is not known yet.
            out << (first ? "\n" : ",\n");
            FrameMember(out, plan, entry, at);
            first = false;
        }
    }
    out << "},\n\"animations\":{";
    first = true;
    for (const CAnimationExportPlan::Animation& animation : plan.Animations()) {
        // The list below holds all the animation's keys, including those whose frames are
        // described in another page's JSON. An animation without entries is written as an empty
        // list.
        if (HomePage(animation, placements) != page.index) continue;
        out << (first ? "\n" : ",\n");
        out.Quoted(animation.nameUtf8) << ":[";
        for (size_t i = 0; i < animation.entries.size(); ++i) out.Quoted(animation.entries[i].key) << (i + 1 < animation.entries.size() ? "," : "");
        out << "]";
        first = false;
    }
    out << "},\n\"meta\":{\"app\":\"Quillmere\",\"version\":\"" QM_VERSION "\",\"image\":";
    out.Quoted(page.imageName) << ",\"format\":\"RGBA8888\",\"size\":{\"w\":" << page.size.width
                               << ",\"h\":" << page.size.height << "},\"scale\":\"1\"";
    // With no related names the member is left out altogether rather than written empty.
    if (!page.relatedJsonNames.empty()) {
        out << ",\"related_multi_packs\":[";
        for (size_t i = 0; i < page.relatedJsonNames.size(); ++i) out.Quoted(page.relatedJsonNames[i]) << (i + 1 < page.relatedJsonNames.size() ? "," : "");
        out << "]";
    }
    out << "}\n}\n";
    return text;
}

std::string CSpriteSheetJson::Quoted(const std::string& text)
{
    std::string out;
    AppendQuoted(&out, text);
    return out;
}

// Bytes from 0x80 up pass through unchanged, so UTF-8 text stays UTF-8. The casts to unsigned char
// matter where char is signed: such bytes would otherwise be negative and be taken for control
// characters.
void CSpriteSheetJson::AppendQuoted(std::string* out, const std::string& text)
{
    *out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            *out += '\\';
            *out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(static_cast<unsigned char>(c)));
            *out += escaped;
        } else {
            *out += c;
        }
    }
    *out += '"';
}

// Writes the shortest text that reads back as the same double, with a point as decimal sign
// whatever the locale; a comma would break the JSON.
std::string CSpriteSheetJson::Number(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}
