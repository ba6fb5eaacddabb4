/*
 * Writes a sprite bank into a workspace section and reads it back as sheets, sprites, frames,
 * categories, animations and the current animation, in that order. Build and Read must agree on
 * the fields, since nothing in the stream names them. Stored sprites are matched by name with
 * those the sheets give when imported again; a sprite no sheet gives is kept as a missing one.
 * Reading steps fill members that later steps look up or use as limits, such as m_sprites and
 * m_frameCount. The first failure ends the work, and what the bank has taken by then stays in it.
 */
#include "workspace/sprites_section.h"

#include "foundation/file_watch_list.h"
#include "foundation/message_service.h"
#include "foundation/shared_item_registry.h"
#include "foundation/string_buf.h"
#include "foundation/string_table.h"
#include "spriteeditor/set_speed_command_frame.h"
#include "spriteeditor/sprite_bank.h"
#include "workspace/workspace_file.h"

#include <algorithm>
#include <memory>
#include <new>
#include <unordered_set>

namespace {

// The smallest number of bytes one item of each kind takes, used to refuse counts that the section
// cannot hold before anything is made for them.
constexpr uint32_t kMinSheetBytes = 1;              // the name's NUL
// Two empty names take one byte each and the four numbers four each, 18 in all, so a count of 10
// needs at least 180 bytes to follow.
constexpr uint32_t kMinSpriteBytes = 1 + 1 + 4 * 4; // name, sheet, left, top, width, height
// One hotspot is counted in because ReadHotSpots refuses a frame without any: 1 + 4 + 4 + 8 = 17
// bytes.
constexpr uint32_t kMinFrameBytes = 1 + 4 + 4 + 8;  // import sprite, placement count, one hotspot
constexpr uint32_t kMinPlacementBytes = 1 + 3 * 4;  // sprite, x, y, hidden
constexpr uint32_t kMinHotSpotBytes = 2 * 4;
constexpr uint32_t kMinCategoryBytes = 1;
constexpr uint32_t kMinAnimationBytes = 1 + 3 * 4;  // name, category, speed, entry count
constexpr uint32_t kMinEntryBytes = 2 * 4;          // kind, anchor

constexpr int32_t kMaxSpriteSide = 65535;
// Limits for numbers that may have any value: ReadNumber can then fail only when the bytes run
// out.
constexpr int32_t kInt32Min = INT32_MIN;
constexpr int32_t kInt32Max = INT32_MAX;

// The names of a list, the first few of them, for a message.
std::string SomeNames(const std::vector<std::string>& names)
{
    constexpr size_t kShown = 5;
    std::string text;
    // Seven names a to g give "a, b, c, d, e, ..."; exactly five are shown without the dots.
    for (size_t i = 0; i < names.size() && i < kShown; ++i) text += (i ? ", " : "") + names[i];
    if (names.size() > kShown) text += ", ...";
    return text;
}

// A layer as it was read, with its sprite already looked up. ReadPlacements gathers all of them
// before it touches the frame, so that they can be compared with the frame first.
struct StoredPlacement
{
    CSprite* sprite;
    int32_t x, y;
    bool hidden;
};

bool SamePlacements(const CMetaSpriteFrame& frame, const std::vector<StoredPlacement>& placements)
{
    // The frame's placement 0 is not stored, so stored layer i is compared with placement i + 1:
    // two stored layers match only a frame that counts three placements.
    if (frame.GetPlacementCount() != int32_t(placements.size()) + 1) return false;
    for (size_t i = 0; i < placements.size(); ++i) {
        const int32_t layer = int32_t(i) + 1;
        const StoredPlacement& p = placements[i];
        if (frame.GetPlacementSprite(layer) != p.sprite || frame.GetPlacementPosition(layer) != QPoint(p.x, p.y) ||
            frame.IsPlacementHidden(layer) != p.hidden)
            return false;
    }
    return true;
}

bool SameHotSpots(const CMetaSpriteFrame& frame, const std::vector<CHotSpot>& hotSpots)
{
    if (frame.GetHotSpotCount() != int32_t(hotSpots.size())) return false;
    for (size_t i = 0; i < hotSpots.size(); ++i) {
        int32_t x = 0, y = 0;
        if (!frame.GetHotSpot(int32_t(i), &x, &y) || x != hotSpots[i].x || y != hotSpots[i].y) return false;
    }
    return true;
}

} // namespace

// Only references are kept, so the file and the bank must outlive the section. Read adds to the
// maps and lists without emptying them, so one object serves one Read.
CSpritesSection::CSpritesSection(CWorkspaceFile& file, CSpriteBank& bank) : m_file(file), m_bank(bank)
{
}

// ---------------------------------------------------------------------------------------------
// Writing

bool CSpritesSection::Build()
{
    bool ok = m_file.WriteInt(kVersion) && m_file.WriteInt(m_bank.GetSheetCount());
    for (int32_t i = 0; ok && i < m_bank.GetSheetCount(); ++i)
        ok = m_file.WriteString(m_bank.GetSheet(i)->GetFileName().c_str());
    // Frames name sprites, and animations refer to frames and categories by index, so each list is
    // written before the one that needs it.
    ok = ok && BuildSprites() && BuildFrames();
    const CAnimationCategories& categories = m_bank.Categories();
    ok = ok && m_file.WriteInt(categories.GetCount());
    for (int32_t i = 0; ok && i < categories.GetCount(); ++i) ok = m_file.WriteString(categories.GetName(i).c_str());
    return ok && BuildAnimations();
}

bool CSpritesSection::BuildSprites()
{
    bool ok = m_file.WriteInt(m_bank.GetSpriteCount());
    for (int32_t i = 0; ok && i < m_bank.GetSpriteCount(); ++i) {
        const CSprite& sprite = *m_bank.GetSprite(i);
        // The sheet name, place and size matter only when the sheet no longer gives the sprite;
        // ReadSprite then makes a missing sprite from them.
        ok = m_file.WriteString(sprite.GetName().c_str()) && m_file.WriteString(sprite.GetSheetFileName().c_str()) &&
             m_file.WriteInt(sprite.GetSheetLeft()) && m_file.WriteInt(sprite.GetSheetTop()) &&
             m_file.WriteInt(sprite.width) && m_file.WriteInt(sprite.height);
    }
    return ok;
}

bool CSpritesSection::BuildFrames()
{
    // Frames name sprites; only sprites of the bank can be found again.
    std::unordered_set<const CPictureBitmap*> sprites;
    for (int32_t i = 0; i < m_bank.GetSpriteCount(); ++i) sprites.insert(m_bank.GetSprite(i));
    bool ok = m_file.WriteInt(m_bank.GetFrameCount());
    for (int32_t f = 0; ok && f < m_bank.GetFrameCount(); ++f) {
        const CMetaSpriteFrame& frame = *m_bank.GetFrame(f);
        const CSprite* importSprite = frame.GetImportSprite();
        // An import sprite that left the bank is written as an empty name, which FrameFor reads as
        // a frame made for no sprite.
        ok = m_file.WriteString(importSprite && sprites.count(importSprite) ? importSprite->GetName().c_str() : "");
        std::vector<int32_t> layers;
        // The layers are picked first because their count goes before them. With placements 1, 2
        // and 3 and the sprite of 2 gone from the bank, the count is 2 and the layers read back as
        // 1 and 2.
        for (int32_t layer = 1; layer < frame.GetPlacementCount(); ++layer)
            if (sprites.count(frame.GetPlacementSprite(layer))) layers.push_back(layer);
        ok = ok && m_file.WriteInt(int32_t(layers.size()));
        for (size_t i = 0; ok && i < layers.size(); ++i) {
            // The cast holds because the set contains nothing but the bank's sprites, and this
            // pointer was found in it.
            const auto* sprite = static_cast<const CSprite*>(frame.GetPlacementSprite(layers[i]));
            const QPoint at = frame.GetPlacementPosition(layers[i]);
            ok = m_file.WriteString(sprite->GetName().c_str()) && m_file.WriteInt(at.x()) && m_file.WriteInt(at.y()) &&
                 m_file.WriteInt(frame.IsPlacementHidden(layers[i]) ? 1 : 0);
        }
        ok = ok && m_file.WriteInt(frame.GetHotSpotCount());
        for (int32_t h = 0; ok && h < frame.GetHotSpotCount(); ++h) {
            int32_t x = 0, y = 0;
            frame.GetHotSpot(h, &x, &y);
            ok = m_file.WriteInt(x) && m_file.WriteInt(y);
        }
    }
    return ok;
}

bool CSpritesSection::BuildAnimations()
{
    std::unordered_map<const CMetaSpriteFrame*, int32_t> frameIndex;
    // A frame's index in the bank is its number in the file; ReadFrames puts the frames back in
    // this order before ReadEntry looks one up.
    for (int32_t i = 0; i < m_bank.GetFrameCount(); ++i) frameIndex.emplace(m_bank.GetFrame(i), i);
    bool ok = m_file.WriteInt(m_bank.GetAnimationCount());
    int32_t current = -1;
    for (int32_t i = 0; ok && i < m_bank.GetAnimationCount(); ++i) {
        const CMetaSpriteAnimation* animation = m_bank.GetAnimation(i);
        if (animation == m_bank.GetCurrentAnimation()) current = i;
        ok = BuildAnimation(*animation, frameIndex);
    }
    // Written after the animations so that ReadCurrent can check it against their count; -1 when
    // none is current.
    return ok && m_file.WriteInt(current);
}

bool CSpritesSection::BuildAnimation(const CMetaSpriteAnimation& animation,
                                     const std::unordered_map<const CMetaSpriteFrame*, int32_t>& frameIndex)
{
    bool ok = m_file.WriteString(animation.GetName().c_str()) && m_file.WriteInt(animation.GetCategory()) &&
              m_file.WriteInt(animation.GetSpeed()) && m_file.WriteInt(animation.GetEntryCount());
    for (int32_t e = 0; ok && e < animation.GetEntryCount(); ++e) {
        const CAnimationEntry& entry = *animation.Get(e);
        const auto frame = frameIndex.find(entry.GetFrame());
        // Null for an entry without a command and for a command of another class; such an entry is
        // stored as empty unless it shows a frame, with its anchor kept.
        const auto* speed = dynamic_cast<const CSetSpeedCommandFrame*>(entry.GetCommandFrame());
        if (entry.GetFrame() && frame != frameIndex.end()) {
            ok = m_file.WriteInt(CAnimationEntry::kSpriteFrame) && m_file.WriteInt(entry.GetAnchor()) &&
                 m_file.WriteInt(frame->second);
        } else if (speed) {
            ok = m_file.WriteInt(CAnimationEntry::kCommandFrame) && m_file.WriteInt(entry.GetAnchor()) &&
                 m_file.WriteInt(CSetSpeedCommandFrame::kType) && m_file.WriteInt(speed->GetSpeed());
        } else {
            // Nothing that can be found again: an entry that shows nothing, as before it was set.
            ok = m_file.WriteInt(CAnimationEntry::kEmpty) && m_file.WriteInt(entry.GetAnchor());
        }
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Reading

bool CSpritesSection::ReadName(std::string* text, const char* what)
{
    return m_file.ReadString(text) || m_file.Damaged(std::string(what) + " cut short");
}

bool CSpritesSection::ReadNumber(int32_t* value, int32_t low, int32_t high, const char* what)
{
    if (!m_file.ReadInt(value)) return m_file.Damaged(std::string(what) + " cut short");
    // The value goes into the message: a stored width of 0 is reported as "a sprite's width out of
    // range (0)".
    if (*value < low || *value > high) return m_file.Damaged(std::string(what) + " out of range (" + std::to_string(*value) + ")");
    return true;
}

bool CSpritesSection::Read()
{
    int32_t version = 0;
    if (!m_file.ReadInt(&version)) return m_file.Damaged("no version");
    if (version < 1) return m_file.Damaged("version " + std::to_string(version));
    const bool read = ReadSheets() && ReadSprites() && ReadFrames() && ReadCategories() && ReadAnimations() &&
                      ReadCurrent();
    // Comes before the result is looked at, so the sprites found lost are reported even when a
    // later part is damaged.
    ReportLostSprites();
    // A later version's fields follow; in this version nothing may.
    if (read && version == kVersion && m_file.ReadRemaining() != 0) return m_file.Damaged("bytes after the last field");
    return read;
}

bool CSpritesSection::ReadSheets()
{
    int32_t count = 0;
    if (!m_file.ReadCount(&count, kMinSheetBytes)) return m_file.Damaged("the sheet count");
    std::vector<std::string> names;
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        if (!ReadName(&name, "the sheet names")) return false;
        // A name reaching outside the search directories is never looked for.
        if (name.empty() || name.find_first_of("/\\") != std::string::npos)
            return m_file.Damaged("a sheet name that is not a file name");
        names.push_back(std::move(name));
    }
    // No sheet is imported until every name has been read and checked, so a refused name leaves
    // the bank as it was.
    for (const std::string& name : names) ImportSheet(name);
    return true;
}

void CSpritesSection::ImportSheet(const std::string& fileName)
{
    CStringBuf path;
    std::string why;
    // A sheet that is not found and one that fails with a reason both go on below as missing;
    // success, and a failure without a reason, return early.
    if (!GetFileWatchList().FindFile(fileName.c_str(), path)) {
        why = "cannot be found";
    } else if (!m_bank.ImportSpriteSheet(path.Text(), &why)) {
        // Decoded, but cut only part way: it said why; the sprites it did not give are kept.
        if (why.empty()) return;
        why = "cannot be read (" + why + ")";
    } else {
        return;
    }
    if (CSpriteSheetFile* sheet = m_bank.AddSheet(fileName)) sheet->Missing();
    // ReadSprite looks here so that the sprites of a sheet already reported are not reported a
    // second time as lost.
    m_missingSheets.push_back(fileName);
    GetMessageService().ShowText(("WARNING : The sprite sheet " + fileName + " " + why +
                                  ". Its sprites are kept, drawn with a missing pattern, and the workspace "
                                  "still names the sheet when it is saved.")
                                     .c_str());
}

bool CSpritesSection::ReadSprites()
{
    // Runs backwards so that the first of several sprites with one name is the one kept: with the
    // name at 0 and 3, sprite 3 is entered and then replaced by sprite 0.
    for (int32_t i = m_bank.GetSpriteCount() - 1; i >= 0; --i) m_sprites[m_bank.GetSprite(i)->GetName()] = m_bank.GetSprite(i);
    int32_t count = 0;
    if (!m_file.ReadCount(&count, kMinSpriteBytes)) return m_file.Damaged("the sprite count");
    std::vector<CSprite*> order;
    for (int32_t i = 0; i < count; ++i)
        if (!ReadSprite(order)) return false;
    return m_bank.ReorderSprites(order) || m_file.Damaged("a sprite stored twice");
}

bool CSpritesSection::ReadSprite(std::vector<CSprite*>& order)
{
    std::string name, sheet;
    int32_t left = 0, top = 0, width = 0, height = 0;
    if (!ReadName(&name, "the sprites") || !ReadName(&sheet, "the sprites") ||
        !ReadNumber(&left, kInt32Min, kInt32Max, "a sprite's place") ||
        !ReadNumber(&top, kInt32Min, kInt32Max, "a sprite's place") ||
        !ReadNumber(&width, 1, kMaxSpriteSide, "a sprite's width") ||
        !ReadNumber(&height, 1, kMaxSpriteSide, "a sprite's height"))
        return false;
    if (auto found = m_sprites.find(name); found != m_sprites.end()) {
        // What the sheet gives now wins: the stored place and size are neither compared nor used.
        order.push_back(found->second);
        return true;
    }
    // Not given by any sheet now: kept as a missing sprite of the size it had.
    m_missingPixels += int64_t(width) * height;
    // The sum runs over all missing sprites and is checked before the sprite is made, so many
    // small ones are refused as well as one huge one, before memory is asked for.
    if (m_missingPixels > kMaxMissingPixels) return m_file.Damaged("missing sprites larger than any sheet");
    CSprite* sprite = m_bank.AddMissingSprite(name, sheet, left, top, width, height);
    if (!sprite) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return false;
    }
    m_sprites[name] = sprite;
    order.push_back(sprite);
    const bool sheetMissing = std::find(m_missingSheets.begin(), m_missingSheets.end(), sheet) != m_missingSheets.end();
    if (!sheetMissing) {
        std::vector<std::string>& lost = m_lostSprites[sheet];
        // The list is empty only at the sheet's first lost sprite, so each sheet enters the order
        // once and gets one message.
        if (lost.empty()) m_lostOrder.push_back(sheet);
        lost.push_back(name);
    }
    return true;
}

void CSpritesSection::ReportLostSprites() const
{
    for (const std::string& sheet : m_lostOrder) {
        const std::vector<std::string>& lost = m_lostSprites.at(sheet);
        GetMessageService().ShowText(("WARNING : The sprite sheet " + sheet + " no longer gives " +
                                      std::to_string(lost.size()) + " of its sprites (" + SomeNames(lost) +
                                      "). They are kept, drawn with a missing pattern.")
                                         .c_str());
    }
}

bool CSpritesSection::ReadFrames()
{
    // Ties each frame an import made to its sprite so that FrameFor reuses it; backwards, so that
    // the first frame of a sprite wins.
    for (int32_t i = m_bank.GetFrameCount() - 1; i >= 0; --i)
        if (const CSprite* sprite = m_bank.GetFrame(i)->GetImportSprite()) m_importFrames[sprite] = m_bank.GetFrame(i);
    if (!m_file.ReadCount(&m_frameCount, kMinFrameBytes)) return m_file.Damaged("the frame count");
    std::vector<CMetaSpriteFrame*> order;
    for (int32_t i = 0; i < m_frameCount; ++i)
        if (!ReadFrame(order)) return false;
    // Two stored frames naming one import sprite get the same frame from FrameFor, and order then
    // holds it twice.
    return m_bank.ReorderFrames(order) || m_file.Damaged("a frame stored twice");
}

bool CSpritesSection::ReadFrame(std::vector<CMetaSpriteFrame*>& order)
{
    std::string importSprite;
    if (!ReadName(&importSprite, "the frames")) return false;
    CMetaSpriteFrame* frame = FrameFor(importSprite);
    if (!frame || !ReadPlacements(*frame) || !ReadHotSpots(*frame)) return false;
    order.push_back(frame);
    return true;
}

// Finds the frame an import made for the named sprite or adds a new one to the bank. An empty name
// gives a new frame each time; null means that the failure has been reported already.
CMetaSpriteFrame* CSpritesSection::FrameFor(const std::string& importSprite)
{
    const CSprite* sprite = nullptr;
    if (!importSprite.empty()) {
        const auto named = m_sprites.find(importSprite);
        if (named == m_sprites.end()) {
            m_file.Damaged("a frame made for sprite " + importSprite + ", which is not stored");
            return nullptr;
        }
        sprite = named->second;
        if (auto found = m_importFrames.find(sprite); found != m_importFrames.end()) return found->second;
    }
    std::unique_ptr<CMetaSpriteFrame> frame(new (std::nothrow) CMetaSpriteFrame);
    if (!frame || !m_bank.InsertFrame(frame.get(), 1, -1)) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    frame->SetImportSprite(sprite);
    if (sprite) m_importFrames[sprite] = frame.get();
    // The unique_ptr lets go only once the bank took the frame, so a failed insertion deletes it.
    return frame.release();
}

bool CSpritesSection::ReadPlacements(CMetaSpriteFrame& frame)
{
    int32_t count = 0;
    if (!m_file.ReadCount(&count, kMinPlacementBytes)) return m_file.Damaged("a frame's layer count");
    std::vector<StoredPlacement> placements;
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        StoredPlacement p{};
        int32_t hidden = 0;
        if (!ReadName(&name, "a frame's layers") || !ReadNumber(&p.x, kInt32Min, kInt32Max, "a layer's place") ||
            !ReadNumber(&p.y, kInt32Min, kInt32Max, "a layer's place") || !ReadNumber(&hidden, 0, 1, "a layer's hidden flag"))
            return false;
        const auto sprite = m_sprites.find(name);
        if (sprite == m_sprites.end()) return m_file.Damaged("a layer showing sprite " + name + ", which is not stored");
        p.sprite = sprite->second;
        p.hidden = hidden != 0;
        placements.push_back(p);
    }
    // The frames an import made already show what they stored; they are only rebuilt when changed.
    if (SamePlacements(frame, placements)) return true;
    frame.ClearPlacements();
    for (const StoredPlacement& p : placements) {
        if (!frame.AddPlacement(p.sprite, -1)) return false;
        // The added layer is taken to be the last one, so with three placements it is number 2.
        const int32_t layer = frame.GetPlacementCount() - 1;
        frame.SetPlacementPosition(layer, QPoint(p.x, p.y));
        frame.SetPlacementHidden(layer, p.hidden);
    }
    return true;
}

bool CSpritesSection::ReadHotSpots(CMetaSpriteFrame& frame)
{
    int32_t count = 0;
    if (!m_file.ReadCount(&count, kMinHotSpotBytes) || count < 1) return m_file.Damaged("a frame's hotspot count");
    std::vector<CHotSpot> hotSpots;
    for (int32_t i = 0; i < count; ++i) {
        int32_t x = 0, y = 0;
        if (!ReadNumber(&x, INT16_MIN, INT16_MAX, "a hotspot") || !ReadNumber(&y, INT16_MIN, INT16_MAX, "a hotspot"))
            return false;
        // The range check above makes the casts exact: 40000 is refused there instead of turning
        // into -25536.
        hotSpots.push_back(CHotSpot{int16_t(x), int16_t(y)});
    }
    if (SameHotSpots(frame, hotSpots)) return true;
    if (frame.SetHotSpots(hotSpots)) return true;
    GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
    return false;
}

bool CSpritesSection::ReadCategories()
{
    // The first category is counted too, so a stored count of 0 is damage. The count later limits
    // the category of an animation: 3 allows 0 to 2.
    if (!m_file.ReadCount(&m_categoryCount, kMinCategoryBytes) || m_categoryCount < 1)
        return m_file.Damaged("the category count");
    CAnimationCategories& categories = m_bank.Categories();
    categories.Reset();
    for (int32_t i = 0; i < m_categoryCount; ++i) {
        std::string name;
        if (!ReadName(&name, "the categories")) return false;
        // The first category is always "Global Animations".
        if (i > 0) categories.Add(std::move(name));
    }
    return true;
}

bool CSpritesSection::ReadAnimations()
{
    int32_t count = 0;
    if (!m_file.ReadCount(&count, kMinAnimationBytes)) return m_file.Damaged("the animation count");
    for (int32_t i = 0; i < count; ++i)
        if (!ReadAnimation()) return false;
    return true;
}

bool CSpritesSection::ReadAnimation()
{
    std::string name;
    int32_t category = 0, speed = 0, entries = 0;
    if (!ReadName(&name, "the animations") || !ReadNumber(&category, 0, m_categoryCount - 1, "an animation's category") ||
        !ReadNumber(&speed, 0, UINT16_MAX, "an animation's speed"))
        return false;
    if (!m_file.ReadCount(&entries, kMinEntryBytes)) return m_file.Damaged("an animation's entry count");
    // Animation names are unique ignoring case, as the page keeps them.
    if (m_bank.FindAnimation(name.c_str())) return m_file.Damaged("animation " + name + " stored twice");
    // The animation is in the bank before its entries are read; when one of them fails, it stays
    // there with those read so far.
    CMetaSpriteAnimation* animation = m_bank.AddAnimation(name, category);
    if (!animation) return false;
    animation->SetSpeed(uint16_t(speed));
    for (int32_t i = 0; i < entries; ++i)
        if (!ReadEntry(*animation)) return false;
    return true;
}

bool CSpritesSection::ReadEntry(CMetaSpriteAnimation& animation)
{
    int32_t kind = 0, anchor = 0;
    if (!ReadNumber(&kind, CAnimationEntry::kSpriteFrame, CAnimationEntry::kEmpty, "an entry's kind") ||
        !ReadNumber(&anchor, kInt32Min, kInt32Max, "an entry's anchor"))
        return false;
    auto entry = std::unique_ptr<CAnimationEntry>(new (std::nothrow) CAnimationEntry);
    if (!entry) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return false;
    }
    if (kind == CAnimationEntry::kSpriteFrame) {
        // The stored frames are the first ones of the bank, in their stored order.
        int32_t index = 0;
        // With no frames stored the upper limit is -1 and any index is refused.
        if (!ReadNumber(&index, 0, m_frameCount - 1, "an entry's frame")) return false;
        entry->SetFrame(m_bank.GetFrame(index));
    } else if (kind == CAnimationEntry::kCommandFrame) {
        int32_t type = 0, speed = 0;
        if (!ReadNumber(&type, CSetSpeedCommandFrame::kType, CSetSpeedCommandFrame::kType, "a command's type") ||
            !ReadNumber(&speed, 0, UINT16_MAX, "a <SetSpeed> speed"))
            return false;
        auto command = std::unique_ptr<CSetSpeedCommandFrame>(new (std::nothrow) CSetSpeedCommandFrame);
        // Command frames live in the shared-item registry, as those the page inserts.
        if (!command || !RegisterSharedItem(command.get())) {
            if (!command) GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
            return false;
        }
        // From here on the registry holds the command; until then a failed registration leaves it
        // to the unique_ptr, which deletes it.
        CSetSpeedCommandFrame* registered = command.release();
        registered->SetSpeed(uint16_t(speed));
        entry->SetCommandFrame(registered);
    }
    entry->SetAnchor(anchor);
    if (!animation.Insert(entry.get(), 1, -1)) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return false;
    }
    // Let go only after the insertion, so that an entry the animation did not take is deleted.
    entry.release();
    return true;
}

bool CSpritesSection::ReadCurrent()
{
    int32_t current = -1;
    // -1 means that no animation is current, and it is the only value accepted when the bank has
    // no animations.
    if (!ReadNumber(&current, -1, m_bank.GetAnimationCount() - 1, "the current animation")) return false;
    m_bank.SetCurrentAnimation(m_bank.GetAnimation(current));
    return true;
}
