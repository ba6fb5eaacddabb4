#include "animexport/sprite_sheet_json.h"

#include <charconv>
#include <cstdio>

#ifndef QM_VERSION
#define QM_VERSION "0"
#endif

namespace {

std::string Int(int64_t value) { return std::to_string(value); }

std::string Rect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    return "{\"x\":" + Int(x) + ",\"y\":" + Int(y) + ",\"w\":" + Int(w) + ",\"h\":" + Int(h) + "}";
}

std::string FrameMember(const CAnimationExportPlan& plan, const CAnimationExportPlan::Entry& entry,
                        const CAtlasPacker::Placement& at)
{
    const CAnimationExportPlan::Frame& frame = plan.Frames()[size_t(entry.frame)];
    const int32_t w = frame.image.Width(), h = frame.image.Height();
    std::string out = CSpriteSheetJson::Quoted(entry.key) + ":{\"frame\":" + Rect(at.x, at.y, w, h) +
                      ",\"rotated\":false,\"trimmed\":false,\"spriteSourceSize\":" + Rect(0, 0, w, h) +
                      ",\"sourceSize\":{\"w\":" + Int(w) + ",\"h\":" + Int(h) + "}";
    if (entry.anchor >= 0) {
        const CHotSpot& anchor = frame.hotSpots[size_t(entry.anchor)];
        out += ",\"anchor\":{\"x\":" + CSpriteSheetJson::Number(double(anchor.x) / w) +
               ",\"y\":" + CSpriteSheetJson::Number(double(anchor.y) / h) + "}";
    }
    out += ",\"duration\":" + Int(entry.durationMs) + ",\"hotspots\":[";
    for (size_t i = 0; i < frame.hotSpots.size(); ++i)
        out += (i ? ",{\"x\":" : "{\"x\":") + Int(frame.hotSpots[i].x) + ",\"y\":" + Int(frame.hotSpots[i].y) + "}";
    return out + "]}";
}

// The page an animation is listed on: that of its first shown entry, the first for one showing none.
int32_t HomePage(const CAnimationExportPlan::Animation& animation,
                 const std::vector<CAtlasPacker::Placement>& placements)
{
    return animation.entries.empty() ? 0 : placements[size_t(animation.entries.front().frame)].page;
}

} // namespace

std::string CSpriteSheetJson::Write(const CAnimationExportPlan& plan,
                                    const std::vector<CAtlasPacker::Placement>& placements, const Page& page)
{
    std::string frames, animations;
    for (const CAnimationExportPlan::Animation& animation : plan.Animations()) {
        for (const CAnimationExportPlan::Entry& entry : animation.entries) {
            const CAtlasPacker::Placement& at = placements[size_t(entry.frame)];
            if (at.page != page.index) continue;
            frames += (frames.empty() ? "\n" : ",\n") + FrameMember(plan, entry, at);
        }
        if (HomePage(animation, placements) != page.index) continue;
        std::string keys;
        for (const CAnimationExportPlan::Entry& entry : animation.entries) keys += (keys.empty() ? "" : ",") + Quoted(entry.key);
        animations += (animations.empty() ? "\n" : ",\n") + Quoted(animation.nameUtf8) + ":[" + keys + "]";
    }
    std::string meta = "{\"app\":\"Quillmere\",\"version\":\"" QM_VERSION "\",\"image\":" + Quoted(page.imageName) +
                       ",\"format\":\"RGBA8888\",\"size\":{\"w\":" + Int(page.size.width) +
                       ",\"h\":" + Int(page.size.height) + "},\"scale\":\"1\"";
    if (!page.relatedJsonNames.empty()) {
        meta += ",\"related_multi_packs\":[";
        for (size_t i = 0; i < page.relatedJsonNames.size(); ++i) meta += (i ? "," : "") + Quoted(page.relatedJsonNames[i]);
        meta += "]";
    }
    return "{\"frames\":{" + frames + "},\n\"animations\":{" + animations + "},\n\"meta\":" + meta + "}\n}\n";
}

std::string CSpriteSheetJson::Quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(static_cast<unsigned char>(c)));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string CSpriteSheetJson::Number(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}
