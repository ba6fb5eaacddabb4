// The atlas and its JSON: every frame an entry shows is in the atlas once, pixel for pixel as the
// animation view shows it, apart from the others and padded with transparent pixels; the JSON's
// keys, rectangles, durations (after <SetSpeed> entries), anchors, hotspots, animations and meta
// are what the bank holds; frames past one page go on further pages, each with its JSON.
#include "spriteeditor/meta_sprite_frame.h"
#include "tests/animexport/export_test_bank.h"
#include "tests/animexport/exported_files.h"

#include <QJsonArray>

#include <filesystem>
#include <map>
#include <set>

namespace {

// What the JSON should say of one entry that shows a frame; <SetSpeed> entries have no row.
struct ExpectedEntry
{
    // The animation's name, a slash and the entry's index in the animation, with the speed entries
    // counted.
    std::string key;
    std::string sprite; // the frame the import made for it
    // The animation's speed, or that of the last <SetSpeed> before the entry.
    int duration;
    // In frame pixels; the JSON holds it divided by the frame's size.
    CHotSpot anchor;
};

class AtlasExportTest : public ExportTest
{
protected:
    // Walk has no keys 2 and 6, where its speeds stand: entries 3 to 5 last 60 and entry 7 lasts
    // 16. Rose/1 asks for anchor 5, which its frame lacks, and so expects hotspot 0 at (0, 0).
    std::vector<ExpectedEntry> Expected() const
    {
        const std::string hopKey = "Hop \"up\"/\xc3\xb6";
        return {
            {"Walk/0", "wizard_bob_1", 120, Feet(1)}, {"Walk/1", "wizard_bob_2", 120, Feet(2)},
            {"Walk/3", "wizard_bob_3", 60, Feet(3)},  {"Walk/4", "wizard_bob_4", 60, Feet(4)},
            {"Walk/5", "wizard_bob_2", 60, Feet(2)},  {"Walk/7", "wizard_bob_5", 16, Feet(5)},
            {"Rose/0", "heroes_1", 40, {0, 0}},       {"Rose/1", "heroes_3", 40, {0, 0}},
            {hopKey + "/0", "heroes_2", 100, {0, 0}}, {hopKey + "/1", "heroes_2", 100, {0, 0}},
            {hopKey + "/2", "wizard_bob_1", 100, Feet(1)},
        };
    }

    // Ordered by x, y, w and h so that it can key a map, where entries that share a rectangle fall
    // together.
    struct Rect
    {
        int x, y, w, h;
        bool operator<(const Rect& o) const { return std::tie(x, y, w, h) < std::tie(o.x, o.y, o.w, o.h); }
        bool operator==(const Rect& o) const { return std::tie(x, y, w, h) == std::tie(o.x, o.y, o.w, o.h); }
    };
    static Rect RectOf(const QJsonObject& object)
    {
        // A missing member reads as 0, so an absent rectangle fails the size checks.
        return {object["x"].toInt(), object["y"].toInt(), object["w"].toInt(), object["h"].toInt()};
    }

    // Each distinct rectangle of the page holds its frame's pixels as the view shows them, and every
    // pixel outside all of them is transparent.
    void ExpectPixels(const DecodedPng& atlas, const std::map<Rect, CMetaSpriteFrame*>& rects)
    {
        // One flag for each atlas pixel, set by the rectangles and then used to tell the padding
        // from the frames.
        std::vector<bool> covered(atlas.pixels.size(), false);
        for (const auto& [rect, frame] : rects) {
            int32_t w = 0, h = 0;
            ViewSize(*frame, &w, &h);
            ASSERT_EQ(rect.w, w);
            ASSERT_EQ(rect.h, h);
            // The bounds must hold before pixels are indexed. A failed ASSERT leaves only this
            // method; the calling test goes on.
            ASSERT_LE(rect.x + rect.w, atlas.width);
            ASSERT_LE(rect.y + rect.h, atlas.height);
            int mismatches = 0;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const size_t at = size_t(rect.y + y) * size_t(atlas.width) + size_t(rect.x + x);
                    EXPECT_FALSE(covered[at]) << "two rectangles overlap at " << rect.x + x << "," << rect.y + y;
                    covered[at] = true;
                    // Counted, so that a wrong picture gives one failure and not one for each
                    // pixel.
                    mismatches += atlas.pixels[at] != ViewPixel(*frame, x, y);
                }
            }
            EXPECT_EQ(mismatches, 0) << "in the rectangle at " << rect.x << "," << rect.y;
        }
        int opaqueOutside = 0;
        // All four channels must be 0, so colour left under a zero alpha counts as well.
        for (size_t i = 0; i < atlas.pixels.size(); ++i) opaqueOutside += !covered[i] && atlas.pixels[i] != 0;
        EXPECT_EQ(opaqueOutside, 0) << "the padding must be transparent";
    }
};

TEST_F(AtlasExportTest, TheAtlasHoldsEveryShownFrameOnceAsTheViewShowsIt)
{
    BuildAnimations();
    // A folder of its own keeps the copied sheets out of the listing, which can then be exact.
    std::filesystem::create_directory(dir.Path("out"));
    ASSERT_TRUE(Export(dir.Path("out/anim.json"), false)) << testing::PrintToString(MessageTexts());
    EXPECT_EQ(FolderEntries(dir.Path("out")), (std::vector<std::string>{"anim.json", "anim.png"}));

    const QJsonObject json = ReadJson(dir.Path("out/anim.json"));
    const DecodedPng atlas = ReadPng(dir.Path("out/anim.png"));
    ASSERT_FALSE(atlas.pixels.empty());
    const QJsonObject frames = json["frames"].toObject();
    // Eleven keys for eight pictures: wizard_bob_2 and heroes_2 are each shown twice, and
    // wizard_bob_1 is in both Walk and Hop.
    EXPECT_EQ(size_t(frames.size()), Expected().size());

    std::map<Rect, CMetaSpriteFrame*> rects;
    std::map<std::string, Rect> rectOfSprite;
    for (const ExpectedEntry& e : Expected()) {
        SCOPED_TRACE(e.key);
        const QJsonObject member = frames[QString::fromStdString(e.key)].toObject();
        ASSERT_FALSE(member.isEmpty());
        CMetaSpriteFrame* frame = Frame(e.sprite);
        int32_t w = 0, h = 0;
        ViewSize(*frame, &w, &h);
        const Rect rect = RectOf(member["frame"].toObject());
        // Entries showing the same frame share its one rectangle.
        const auto [known, added] = rectOfSprite.emplace(e.sprite, rect);
        // emplace keeps the first rectangle seen for a sprite, so each later entry is compared
        // with that one.
        EXPECT_EQ(known->second, rect);
        // Two sprites given the same rectangle would overwrite each other here, and the count of
        // eight below would fail.
        rects[rect] = frame;
        EXPECT_EQ(member["rotated"], QJsonValue(false));
        EXPECT_EQ(member["trimmed"], QJsonValue(false));
        // Nothing is trimmed, so the source rectangle is the whole frame from (0, 0).
        EXPECT_EQ(RectOf(member["spriteSourceSize"].toObject()), (Rect{0, 0, w, h}));
        EXPECT_EQ(member["sourceSize"].toObject(), (QJsonObject{{"w", w}, {"h", h}}));
        EXPECT_EQ(member["duration"].toInt(), e.duration);
        // For a 49 x 65 wizard frame, Walk/0 with its feet at (22, 63) gives 22/49 and 63/65. The
        // cast keeps the division from being done in integers.
        EXPECT_DOUBLE_EQ(member["anchor"]["x"].toDouble(), double(e.anchor.x) / w);
        EXPECT_DOUBLE_EQ(member["anchor"]["y"].toDouble(), double(e.anchor.y) / h);
        QJsonArray hotSpots;
        for (int32_t i = 0; i < frame->GetHotSpotCount(); ++i) {
            int32_t x = 0, y = 0;
            frame->GetHotSpot(i, &x, &y);
            hotSpots.append(QJsonObject{{"x", x}, {"y", y}});
        }
        // Arrays compare in order, so the hotspots must keep their indices.
        EXPECT_EQ(member["hotspots"].toArray(), hotSpots);
    }
    EXPECT_EQ(rects.size(), 8u) << "eight distinct frames are shown";
    ExpectPixels(atlas, rects);

    const QJsonObject animations = json["animations"].toObject();
    const QString hopName = QString::fromUtf8("Hop \"up\"/\xc3\xb6");
    // Qt returns the keys sorted, not in the order in which the bank holds the animations.
    EXPECT_EQ(animations.keys(), (QStringList{hopName, "Rose", "Walk"}));
    // The array keeps the playing order. Walk/5 has its own key although it shows the same frame
    // as Walk/1, because its duration differs.
    EXPECT_EQ(animations["Walk"].toArray(), (QJsonArray{"Walk/0", "Walk/1", "Walk/3", "Walk/4", "Walk/5", "Walk/7"}));
    EXPECT_EQ(animations["Rose"].toArray(), (QJsonArray{"Rose/0", "Rose/1"}));
    EXPECT_EQ(animations[hopName].toArray(), (QJsonArray{hopName + "/0", hopName + "/1", hopName + "/2"}));

    const QJsonObject meta = json["meta"].toObject();
    EXPECT_EQ(meta["image"].toString(), "anim.png");
    EXPECT_EQ(meta["size"].toObject(), (QJsonObject{{"w", atlas.width}, {"h", atlas.height}}));
    EXPECT_EQ(meta["scale"].toString(), "1");
    EXPECT_EQ(meta["format"].toString(), "RGBA8888");
    EXPECT_EQ(meta["app"].toString(), "Quillmere");
    EXPECT_FALSE(meta["version"].toString().isEmpty());
    // The list of other pages is written only when there is more than one.
    EXPECT_FALSE(meta.contains("related_multi_packs"));
}

TEST_F(AtlasExportTest, OneAnimationAloneHoldsOnlyItsFrames)
{
    BuildAnimations();
    // The name is matched without regard to case, while the keys below keep the bank's spelling.
    ASSERT_TRUE(Export(dir.Path("rose.json"), false, "ROSE")) << testing::PrintToString(MessageTexts());
    const QJsonObject json = ReadJson(dir.Path("rose.json"));
    EXPECT_EQ(json["frames"].toObject().keys(), (QStringList{"Rose/0", "Rose/1"}));
    EXPECT_EQ(json["animations"].toObject().keys(), QStringList{"Rose"});
    std::map<Rect, CMetaSpriteFrame*> rects{
        {RectOf(json["frames"]["Rose/0"]["frame"].toObject()), Frame("heroes_1")},
        {RectOf(json["frames"]["Rose/1"]["frame"].toObject()), Frame("heroes_3")}};
    // Everything outside these two rectangles must be transparent, so this also shows that no
    // frame of another animation came along.
    ExpectPixels(ReadPng(dir.Path("rose.png")), rects);
}

// Two frames each too large to share a 4096 page: the second goes on rose-2.png with its own JSON,
// and each JSON names the other.
TEST_F(AtlasExportTest, FramesPastOnePageGoOnFurtherPagesEachWithItsJson)
{
    std::vector<TestEntry> entries;
    for (const char* sprite : {"heroes_1", "heroes_3"}) {
        // The same sprite far apart on two layers makes a frame of about 2100 pixels a side.
        auto* frame = new CMetaSpriteFrame;
        frame->AddPlacement(Frame(sprite)->FindSpriteByName(sprite), -1);
        frame->AddPlacement(Frame(sprite)->FindSpriteByName(sprite), -1);
        // Layer 0 is the canvas, so 2 is the second copy. Each side is then over 2050 pixels, and
        // two such frames need more than 4100 side by side or stacked, past the 4096 of a page.
        frame->SetPlacementPosition(2, QPoint(2050, 2050));
        ASSERT_TRUE(bank.InsertFrame(frame, 1, -1));
        entries.push_back({frame, 0, 0});
    }
    AddAnimation("Big", 50, entries);
    ASSERT_TRUE(Export(dir.Path("big.json"), false)) << testing::PrintToString(MessageTexts());
    // The first page keeps the plain name and the next gets -2. The sheets are listed too, as the
    // export goes straight into dir.
    EXPECT_EQ(FolderEntries(dir.Path()),
              (std::vector<std::string>{"big-2.json", "big-2.png", "big.json", "big.png", "heroes.png", "wizard_bob.png"}));
    const QJsonObject first = ReadJson(dir.Path("big.json")), second = ReadJson(dir.Path("big-2.json"));
    EXPECT_EQ(first["meta"]["related_multi_packs"].toArray(), QJsonArray{"big-2.json"});
    EXPECT_EQ(second["meta"]["related_multi_packs"].toArray(), QJsonArray{"big.json"});
    EXPECT_EQ(second["meta"]["image"].toString(), "big-2.png");
    EXPECT_EQ(first["frames"].toObject().keys(), QStringList{"Big/0"});
    // The key keeps the entry's index in the animation; it does not start again at 0 on a new
    // page.
    EXPECT_EQ(second["frames"].toObject().keys(), QStringList{"Big/1"});
    // The animation is listed where it starts, with every key; the other page finds its own.
    EXPECT_EQ(first["animations"]["Big"].toArray(), (QJsonArray{"Big/0", "Big/1"}));
    EXPECT_TRUE(second["animations"].toObject().isEmpty());
    // The frames come from entries, since looking them up by sprite name would find the small ones
    // the import made.
    ExpectPixels(ReadPng(dir.Path("big.png")), {{RectOf(first["frames"]["Big/0"]["frame"].toObject()), entries[0].frame}});
    ExpectPixels(ReadPng(dir.Path("big-2.png")), {{RectOf(second["frames"]["Big/1"]["frame"].toObject()), entries[1].frame}});
}

} // namespace
