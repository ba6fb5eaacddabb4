#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CSpriteBank;

// What the MetaSprites page of a workspace holds, as qmtool info lists it: the sheets (found or
// missing), the sprites, the frames with their layers and hotspots, the categories and the
// animations with their entries, speeds, anchors and categories.
struct SpriteWorkInfo
{
    struct Sheet
    {
        std::string fileName;
        std::string path; // empty for a missing sheet
    };
    struct Sprite
    {
        std::string name, sheet;
        int32_t left, top, width, height;
        bool missing;
    };
    struct Layer
    {
        std::string sprite;
        int32_t x, y;
        bool hidden;
    };
    struct HotSpot
    {
        int32_t x, y;
    };
    struct Frame
    {
        std::string importSprite; // empty for a frame no import made
        std::vector<Layer> layers;
        std::vector<HotSpot> hotSpots;
    };
    struct Entry
    {
        int32_t kind;  // 0 frame, 1 <SetSpeed>, 2 empty
        int32_t frame; // index among the frames, for kind 0
        int32_t speed; // for kind 1
        int32_t anchor;
    };
    struct Animation
    {
        std::string name, category;
        int32_t speed;
        bool current;
        std::vector<Entry> entries;
    };

    std::vector<Sheet> sheets;
    std::vector<Sprite> sprites;
    std::vector<Frame> frames;
    std::vector<std::string> categories;
    std::vector<Animation> animations;

    static SpriteWorkInfo Describe(const CSpriteBank& bank);
    // The listing's lines, as qmtool info prints them after the maps.
    std::string Text() const;
    // The JSON members "sheets", ..., "animations", joined by commas, for qmtool info --json.
    std::string JsonMembers() const;
};
