#pragma once
#include "animexport/animation_export_plan.h"
#include "animexport/atlas_packer.h"

#include <string>
#include <vector>

// The JSON of one atlas page in the "JSON hash" sprite-sheet layout that PixiJS and Phaser load:
//   frames      one member per entry shown on this page, keyed "ANIMATION/INDEX": its rectangle
//               in the atlas (entries showing the same frame share one), rotated and trimmed false,
//               spriteSourceSize and sourceSize, anchor (the entry's anchor hotspot over the
//               frame's width and height; absent without a hotspot), duration in milliseconds and
//               hotspots, the frame's hotspots in order in frame pixels (readers that do not know
//               a member ignore it);
//   animations  the animations whose first shown entry lies on this page (an animation showing no
//               frame goes on the first page) with every key in play order: a key on another page
//               is found in the sheets meta.related_multi_packs names;
//   meta        app, version, image, format RGBA8888, size, scale "1" and, when there are further
//               pages, related_multi_packs, the other pages' JSON files.
class CSpriteSheetJson
{
public:
    struct Page
    {
        int32_t index = 0;
        std::string imageName;                     // UTF-8, relative to the JSON
        CAtlasPacker::Size size;
        std::vector<std::string> relatedJsonNames; // UTF-8, relative to the JSON
    };

    static std::string Write(const CAnimationExportPlan& plan, const std::vector<CAtlasPacker::Placement>& placements,
                             const Page& page);

    // text as a JSON string: quotes, backslashes and control characters escaped, other bytes kept
    // (the names given are UTF-8).
    static std::string Quoted(const std::string& text);
    static void AppendQuoted(std::string* out, const std::string& text);
    // The shortest decimal that reads back as value.
    static std::string Number(double value);
};
