/*
 * Takes a snapshot of a sprite bank as plain values and writes it out as a text listing or as JSON
 * members. Describe does all the reading from the bank; Text and JsonMembers work from the copied
 * vectors alone, so they need neither the bank nor its pointers. The vectors keep the bank's
 * order, and a position in them is the number the listing shows. Animation entries refer to frames
 * by that number, which is why the frames are gathered before the animations.
 */
#include "tools/sprite_work_info.h"

#include "foundation/name_text.h"
#include "spriteeditor/set_speed_command_frame.h"
#include "spriteeditor/sprite_bank.h"
#include "tools/json_text.h"

#include <unordered_map>

namespace {

// The bare JSON literals, to be placed without quotes.
std::string Bool(bool value)
{
    return value ? "true" : "false";
}

// Typed names are stored in the editor's code page; listings are UTF-8.
std::string Utf8(const std::string& name)
{
    return NameText(name).toStdString();
}

std::string Number(int32_t value)
{
    return std::to_string(value);
}

// Copies one frame into names and coordinates. A frame without an import sprite keeps importSprite
// empty, which the text shows as "made by hand" and the JSON as null.
SpriteWorkInfo::Frame DescribeFrame(const CMetaSpriteFrame& frame)
{
    SpriteWorkInfo::Frame info;
    if (const CSprite* sprite = frame.GetImportSprite()) info.importSprite = sprite->GetName();
    // Placement 0 is not listed, so layers[0] is placement 1 and a frame with a single placement
    // has no layers.
    for (int32_t layer = 1; layer < frame.GetPlacementCount(); ++layer) {
        // A placement whose sprite is null or not a CSprite still gets its layer, with an empty
        // name, so that the later layers keep their positions in the list.
        const auto* sprite = dynamic_cast<const CSprite*>(frame.GetPlacementSprite(layer));
        const QPoint at = frame.GetPlacementPosition(layer);
        info.layers.push_back({sprite ? sprite->GetName() : std::string(), at.x(), at.y(), frame.IsPlacementHidden(layer)});
    }
    for (int32_t h = 0; h < frame.GetHotSpotCount(); ++h) {
        SpriteWorkInfo::HotSpot hotSpot{0, 0};
        frame.GetHotSpot(h, &hotSpot.x, &hotSpot.y);
        info.hotSpots.push_back(hotSpot);
    }
    return info;
}

// The text form of an entry. Only the fields that belong to its kind are shown: the anchor of a
// speed or empty entry is stored by Describe but not printed. A new kind needs a case here and in
// EntryJson, or it is listed as empty.
std::string EntryText(const SpriteWorkInfo::Entry& e)
{
    switch (e.kind) {
    case 0: return "frame " + Number(e.frame) + "  anchor " + Number(e.anchor);
    case 1: return "<SetSpeed> " + Number(e.speed) + " ms";
    default: return "(empty)";
    }
}

// The same choice by kind as EntryText, with the kind written as a word so that readers of the
// JSON do not depend on the numbers.
std::string EntryJson(const SpriteWorkInfo::Entry& e)
{
    switch (e.kind) {
    case 0: return "{\"kind\":\"frame\",\"frame\":" + Number(e.frame) + ",\"anchor\":" + Number(e.anchor) + "}";
    case 1: return "{\"kind\":\"setSpeed\",\"speed\":" + Number(e.speed) + "}";
    default: return "{\"kind\":\"empty\"}";
    }
}

} // namespace

// Reads the bank in the order sheets, sprites, frames, categories, animations; it changes nothing
// in the bank.
SpriteWorkInfo SpriteWorkInfo::Describe(const CSpriteBank& bank)
{
    SpriteWorkInfo info;
    for (int32_t i = 0; i < bank.GetSheetCount(); ++i)
        info.sheets.push_back({bank.GetSheet(i)->GetFileName(), bank.GetSheet(i)->GetPath()});
    for (int32_t i = 0; i < bank.GetSpriteCount(); ++i) {
        const CSprite& s = *bank.GetSprite(i);
        info.sprites.push_back(
            {s.GetName(), s.GetSheetFileName(), s.GetSheetLeft(), s.GetSheetTop(), s.width, s.height, s.IsMissing()});
    }
    // Maps each frame's address to its position, so that an entry's frame pointer becomes a number
    // without a search through the bank for every entry.
    std::unordered_map<const CMetaSpriteFrame*, int32_t> frameIndex;
    for (int32_t i = 0; i < bank.GetFrameCount(); ++i) {
        frameIndex.emplace(bank.GetFrame(i), i);
        info.frames.push_back(DescribeFrame(*bank.GetFrame(i)));
    }
    for (int32_t i = 0; i < bank.Categories().GetCount(); ++i) info.categories.push_back(Utf8(bank.Categories().GetName(i)));
    for (int32_t i = 0; i < bank.GetAnimationCount(); ++i) {
        const CMetaSpriteAnimation& a = *bank.GetAnimation(i);
        // The animation's category is stored by name, looked up from its index. The current
        // animation is recognised by address, so another one with the same name is not marked.
        Animation animation{Utf8(a.GetName()), Utf8(bank.Categories().GetName(a.GetCategory())), a.GetSpeed(),
                            &a == bank.GetCurrentAnimation(), {}};
        for (int32_t e = 0; e < a.GetEntryCount(); ++e) {
            const CAnimationEntry& entry = *a.Get(e);
            // A null frame pointer is simply not found here, and the cast below gives null for a
            // null command frame, so neither needs a check of its own beforehand.
            const auto frame = frameIndex.find(entry.GetFrame());
            const auto* speed = dynamic_cast<const CSetSpeedCommandFrame*>(entry.GetCommandFrame());
            // A frame of the bank takes precedence over a speed command. An entry pointing at the
            // bank's third frame becomes {0, 2, 0, anchor} and prints as "frame 2"; the other
            // kinds carry -1 as their frame.
            if (entry.GetFrame() && frame != frameIndex.end())
                animation.entries.push_back({0, frame->second, 0, entry.GetAnchor()});
            else if (speed)
                animation.entries.push_back({1, -1, speed->GetSpeed(), entry.GetAnchor()});
            else
                animation.entries.push_back({2, -1, 0, entry.GetAnchor()});
        }
        info.animations.push_back(std::move(animation));
    }
    return info;
}

// Each section starts with its count, so an empty one still shows as a line ending in 0. Items are
// indented by two spaces and the entries of an animation by four.
std::string SpriteWorkInfo::Text() const
{
    std::string out = "Sprite sheets: " + std::to_string(sheets.size()) + "\n";
    for (size_t i = 0; i < sheets.size(); ++i)
        out += "  " + std::to_string(i) + ": " + sheets[i].fileName + "  " +
               (sheets[i].path.empty() ? "(missing: its sprites are kept)" : sheets[i].path) + "\n";
    out += "Sprites: " + std::to_string(sprites.size()) + "\n";
    for (size_t i = 0; i < sprites.size(); ++i) {
        const Sprite& s = sprites[i];
        out += "  " + std::to_string(i) + ": " + s.name + "  sheet " + s.sheet + "  at " + Number(s.left) + "," +
               Number(s.top) + "  size " + Number(s.width) + "x" + Number(s.height) + (s.missing ? "  (missing)" : "") +
               "\n";
    }
    out += "Frames: " + std::to_string(frames.size()) + "\n";
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        // Each item brings its own leading space, so the strings join directly to their labels and
        // an empty layers string means that there were none.
        std::string layers, hotSpots;
        for (const Layer& l : f.layers)
            layers += " " + l.sprite + "@" + Number(l.x) + "," + Number(l.y) + (l.hidden ? "(hidden)" : "");
        for (const HotSpot& h : f.hotSpots) hotSpots += " " + Number(h.x) + "," + Number(h.y);
        out += "  " + std::to_string(i) + ": " + (f.importSprite.empty() ? "made by hand" : "made for " + f.importSprite) +
               "  layers" + (layers.empty() ? " none" : layers) + "  hotspots" + hotSpots + "\n";
    }
    out += "Categories: " + std::to_string(categories.size()) + "\n";
    for (size_t i = 0; i < categories.size(); ++i) out += "  " + std::to_string(i) + ": " + categories[i] + "\n";
    out += "Animations: " + std::to_string(animations.size()) + "\n";
    for (size_t i = 0; i < animations.size(); ++i) {
        const Animation& a = animations[i];
        out += "  " + std::to_string(i) + ": " + a.name + "  category " + a.category + "  speed " + Number(a.speed) +
               "  entries " + std::to_string(a.entries.size()) + (a.current ? "  (current)" : "") + "\n";
        for (size_t e = 0; e < a.entries.size(); ++e)
            out += "    " + std::to_string(e) + ": " + EntryText(a.entries[e]) + "\n";
    }
    return out;
}

// Gives members without the enclosing braces, so the caller can put them in an object beside
// others and must add the comma between. Names and paths go through JsonString, while numbers and
// booleans are written bare.
std::string SpriteWorkInfo::JsonMembers() const
{
    std::string out = "\"spriteSheets\":" + JsonArrayOf(sheets, [](const Sheet& s) {
        // An empty path decides both members: it gives "path":null together with "missing":true.
        return "{\"fileName\":" + JsonString(s.fileName) + ",\"path\":" + (s.path.empty() ? "null" : JsonString(s.path)) +
               ",\"missing\":" + Bool(s.path.empty()) + "}";
    });
    out += ",\"sprites\":" + JsonArrayOf(sprites, [](const Sprite& s) {
        return "{\"name\":" + JsonString(s.name) + ",\"sheet\":" + JsonString(s.sheet) + ",\"left\":" + Number(s.left) +
               ",\"top\":" + Number(s.top) + ",\"width\":" + Number(s.width) + ",\"height\":" + Number(s.height) +
               ",\"missing\":" + Bool(s.missing) + "}";
    });
    out += ",\"frames\":" + JsonArrayOf(frames, [](const Frame& f) {
        // The explicit std::string gives both branches the same type; null is written without
        // quotes to differ from a sprite name.
        return "{\"importSprite\":" + (f.importSprite.empty() ? std::string("null") : JsonString(f.importSprite)) +
               ",\"layers\":" + JsonArrayOf(f.layers, [](const Layer& l) {
                   return "{\"sprite\":" + JsonString(l.sprite) + ",\"x\":" + Number(l.x) + ",\"y\":" + Number(l.y) +
                          ",\"hidden\":" + Bool(l.hidden) + "}";
               }) +
               ",\"hotspots\":" + JsonArrayOf(f.hotSpots, [](const HotSpot& h) {
                   return "{\"x\":" + Number(h.x) + ",\"y\":" + Number(h.y) + "}";
               }) +
               "}";
    });
    out += ",\"categories\":" + JsonArrayOf(categories, [](const std::string& c) { return JsonString(c); });
    out += ",\"animations\":" + JsonArrayOf(animations, [](const Animation& a) {
        return "{\"name\":" + JsonString(a.name) + ",\"category\":" + JsonString(a.category) +
               ",\"speed\":" + Number(a.speed) + ",\"current\":" + Bool(a.current) +
               ",\"entries\":" + JsonArrayOf(a.entries, EntryJson) + "}";
    });
    return out;
}
