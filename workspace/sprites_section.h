#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CMetaSpriteAnimation;
class CMetaSpriteFrame;
class CSprite;
class CSpriteBank;
class CWorkspaceFile;

// The sprites section of a workspace (chunk CWorkspaceFile::kSpritesSection): everything the
// MetaSprites page holds, written after the four map sections, and only when the page holds
// anything. Values are encoded as in the other sections (int: signed 32 bits, little-endian;
// string: its bytes and a NUL). In order:
//
//   version                int, 1
//   sheets                 int count, then per sheet: string file name (no folder), in the order of
//                          their last import
//   sprites                int count, then per sprite in the bank's order: string name, string
//                          sheet file name, int left, int top, int width, int height (where the
//                          sprite was cut from its sheet)
//   frames                 int count, then per frame in the bank's order: string name of the sprite
//                          whose import made the frame ("" for a frame no import made); int
//                          placement count, then per placement: string sprite name, int x, int y,
//                          int hidden (1 or 0); int hotspot count (at least 1), then per hotspot:
//                          int x, int y (16-bit values)
//   categories             int count (at least 1), then per category: string name; the first is
//                          "Global Animations"
//   animations             int count, then per animation in the bank's order: string name, int
//                          category index, int speed (0..65535), int entry count, then per entry:
//                          int kind (0 frame, 1 command, 2 empty), int anchor, and for a frame its
//                          int index among the frames, for a command its int type and, for
//                          <SetSpeed> (type 0), its int speed
//   current animation      int index, -1 for none
//
// Later versions of the section append after these fields; a reader takes what it knows.
//
// Reading rebuilds the bank through its own operations: the sheets are imported again as the
// import command imports them (found through the search directories), then the sprites and frames
// are put in the stored order, the frames get their stored layers and hotspots, and the categories
// and animations are made. A sheet that cannot be found or read, or no longer gives all its
// sprites, is said once; its sprites are kept as missing sprites so that everything built on them
// survives and is saved back unchanged.
class CSpritesSection
{
public:
    static constexpr int32_t kVersion = 1;
    // Missing sprites are made only up to this many pixels in all, so that a hostile file cannot
    // claim gigabytes of them.
    static constexpr int64_t kMaxMissingPixels = int64_t(512) << 20;

    // file: the workspace file being written or read (its current chunk, its read cursor).
    CSpritesSection(CWorkspaceFile& file, CSpriteBank& bank);

    // Appends the section's data to the file's current chunk; false when memory runs out.
    bool Build();
    // Applies the section at the file's read cursor to the bank (which the document has emptied).
    // False when the section is damaged or short (one message says what was wrong; what was read
    // stays) or an object cannot be made.
    bool Read();

private:
    bool BuildSprites();
    bool BuildFrames();
    bool BuildAnimations();
    bool BuildAnimation(const CMetaSpriteAnimation& animation,
                        const std::unordered_map<const CMetaSpriteFrame*, int32_t>& frameIndex);

    bool ReadSheets();
    // Imports the sheet stored as fileName, or keeps it missing with one warning.
    void ImportSheet(const std::string& fileName);
    bool ReadSprites();
    bool ReadSprite(std::vector<CSprite*>& order);
    bool ReadFrames();
    bool ReadFrame(std::vector<CMetaSpriteFrame*>& order);
    // The frame a record names: the one the import made for its sprite, or a new one.
    CMetaSpriteFrame* FrameFor(const std::string& importSprite);
    bool ReadPlacements(CMetaSpriteFrame& frame);
    bool ReadHotSpots(CMetaSpriteFrame& frame);
    bool ReadCategories();
    bool ReadAnimations();
    bool ReadAnimation();
    bool ReadEntry(CMetaSpriteAnimation& animation);
    bool ReadCurrent();
    // Says, once per sheet, which of its sprites it no longer gives.
    void ReportLostSprites() const;

    bool ReadName(std::string* text, const char* what);
    bool ReadNumber(int32_t* value, int32_t low, int32_t high, const char* what);

    CWorkspaceFile& m_file;
    CSpriteBank& m_bank;

    // Reading: the sprites by name, the frames each import made, the sheets imported as missing,
    // the sprites each readable sheet no longer gives, and the missing pixels made so far.
    std::unordered_map<std::string, CSprite*> m_sprites;
    std::unordered_map<const CSprite*, CMetaSpriteFrame*> m_importFrames;
    std::vector<std::string> m_missingSheets;
    std::unordered_map<std::string, std::vector<std::string>> m_lostSprites;
    std::vector<std::string> m_lostOrder;
    int64_t m_missingPixels = 0;
    int32_t m_frameCount = 0;
    int32_t m_categoryCount = 0;
};
