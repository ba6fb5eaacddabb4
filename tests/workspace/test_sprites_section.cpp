// The MetaSprites page's work in the workspace file: the sprites section written after the four map
// sections, read back through the bank's own operations, and what happens when its sheets went or
// changed, or the section itself is damaged.
#include "foundation/file_watch_list.h"
#include "foundation/shared_item_registry.h"
#include "history/workspace_history.h"
#include "mapeditor/map_layer.h"
#include "spriteeditor/recording_meta_sprite_page.h"
#include "spriteeditor/set_speed_command_frame.h"
#include "spriteeditor/sprite_bank.h"
#include "spriteeditor/sprite_sheet_import.h"
#include "tests/spriteeditor/sprite_test_support.h"
#include "tests/workspace/test_workspace_file_support.h"
#include "tools/sprite_work_info.h"
#include "workspace/chunk_file.h"
#include "workspace/quillmere_doc.h"
#include "workspace/workspace_file.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using namespace qmws;

constexpr uint32_t kSprites = 0x5B7E0000;

// The workspace tests' setting, with the sprite bank in use bound to a recording page and a
// document over both, whose modified flag the history marks as in the editor.
class SpriteWorkspaceTest : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        SetApplicationSpriteBank(&bank);
        GetWorkspaceHistory().SetModifiedFlag(doc.ModifiedFlag());
        path = temp.Path("level.qmws");
    }
    void TearDown() override
    {
        GetWorkspaceHistory().Reset();
        bank.Reset();
        SetApplicationSpriteBank(nullptr);
        WorkspaceTest::TearDown();
    }

    // Two real sheets imported as the menu does, hotspots on a frame of each, a frame made by hand
    // from two sprites (one hidden, one moved), a category with animations and an empty one, a
    // <SetSpeed> entry, anchors, a speed of its own, and a current animation; and a layer, so that
    // the maps are there too.
    void BuildSpriteWork()
    {
        ASSERT_NE(page.CreateNewLayer("Ground", LayerSize{2, 1}), nullptr);
        const std::vector<std::string> sheets = {CopyPicture("spriteeditor/heroes.png", "heroes.png"),
                                                 CopyPicture("spriteeditor/wizard_bob.png", "wizard_bob.png")};
        ASSERT_TRUE(ImportSpriteSheetFiles(bank, sheets));
        ASSERT_EQ(bank.GetFrameCount(), 11);
        ASSERT_TRUE(bank.GetFrame(3)->AddHotSpot(10, 20));
        ASSERT_TRUE(bank.GetFrame(3)->AddHotSpot(-2, 30));
        ASSERT_TRUE(bank.GetFrame(0)->SetHotSpot(0, 5, 6));
        auto* hand = new CMetaSpriteFrame;
        ASSERT_TRUE(hand->AddPlacement(Sprite("heroes_2"), -1));
        ASSERT_TRUE(hand->AddPlacement(Sprite("wizard_bob_1"), -1));
        hand->SetPlacementHidden(1, true);
        hand->SetPlacementPosition(2, QPoint(5, -3));
        ASSERT_TRUE(hand->AddHotSpot(4, 7));
        ASSERT_TRUE(bank.InsertFrame(hand, 1, -1));

        const int32_t heroes = bank.Categories().Add("Heroes");
        bank.Categories().Add("Villains");
        CMetaSpriteAnimation* walk = bank.AddAnimation("Walk", heroes);
        AddSpeed(*walk, 50);
        AddFrame(*walk, 3, 2);
        AddFrame(*walk, 4, 0);
        AddFrame(*walk, 11, 1);
        CMetaSpriteAnimation* idle = bank.AddAnimation("Idle", 0);
        idle->SetSpeed(250);
        AddFrame(*idle, 0, 0);
        AddFrame(*idle, 1, 0);
        bank.AddAnimation("Jump", heroes);
        bank.SetCurrentAnimation(walk);
    }

    CSprite* Sprite(const char* name) const { return bank.GetSprite(bank.FindSprite(name)); }

    void AddFrame(CMetaSpriteAnimation& animation, int32_t frame, int32_t anchor) const
    {
        auto* entry = new CAnimationEntry;
        entry->SetFrame(bank.GetFrame(frame));
        entry->SetAnchor(anchor);
        ASSERT_TRUE(animation.Insert(entry, 1, -1));
    }

    static void AddSpeed(CMetaSpriteAnimation& animation, uint16_t speed)
    {
        auto* command = new CSetSpeedCommandFrame;
        command->SetSpeed(speed);
        ASSERT_TRUE(RegisterSharedItem(command));
        auto* entry = new CAnimationEntry;
        entry->SetCommandFrame(command);
        ASSERT_TRUE(animation.Insert(entry, 1, -1));
    }

    std::string SpriteWork() const { return SpriteWorkInfo::Describe(bank).Text(); }

    // Saves, makes a new workspace and opens the file again, as File > Save, New and Open do.
    void SaveAndReopen()
    {
        ASSERT_TRUE(doc.SaveWorkspace(path.c_str()));
        ASSERT_TRUE(doc.OnNewDocument());
        ASSERT_TRUE(bank.IsEmpty());
        messages.Clear();
        ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    }

    // The chunk records of the file at path, in order.
    static std::vector<std::pair<uint32_t, std::string>> Chunks(const std::string& file)
    {
        CChunkFile chunks(0, 0);
        EXPECT_TRUE(chunks.Read(file.c_str()));
        std::vector<std::pair<uint32_t, std::string>> out;
        for (uint32_t i = 0; i < chunks.ChunkCount(); ++i)
            out.emplace_back(chunks.ChunkId(i),
                             std::string(reinterpret_cast<const char*>(chunks.ChunkData(i)), chunks.ChunkSize(i)));
        return out;
    }

    static std::string Rebuild(const std::vector<std::pair<uint32_t, std::string>>& chunks)
    {
        std::vector<std::string> records;
        for (const auto& [id, data] : chunks) records.push_back(Chunk(id, data));
        return File(records);
    }

    CRecordingMetaSpritePage spritePage;
    CSpriteBank bank{&spritePage};
    CQuillmereDoc doc{&page};
    std::string path;
};

TEST_F(SpriteWorkspaceTest, SaveOpenSaveGivesTheSameWorkAndTheSameBytes)
{
    BuildSpriteWork();
    const std::string work = SpriteWork();
    const std::string maps = DescribeWorkspace();
    SaveAndReopen();
    const std::string saved = ReadWholeFile(path);

    EXPECT_EQ(SpriteWork(), work);
    EXPECT_EQ(DescribeWorkspace(), maps);
    EXPECT_TRUE(messages.Messages().empty());
    // Opened whole: titled, unmodified, nothing to undo, and the page shows the new bank.
    EXPECT_STREQ(doc.GetWorkspacePath(), path.c_str());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(GetWorkspaceHistory().Count(), 0);
    EXPECT_GE(spritePage.refreshes, 2) << "New and Open both show the bank anew";
    // The composed pictures are the same: a frame made by hand, with a hidden and a moved layer.
    const CPictureBitmap* picture = bank.GetFrame(11)->GetPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 54);
    EXPECT_EQ(picture->height, 65);

    ASSERT_TRUE(doc.SaveWorkspace(path.c_str()));
    EXPECT_EQ(ReadWholeFile(path), saved);
    // The sprites section follows the four map sections, which are as they always were.
    const auto chunks = Chunks(path);
    ASSERT_EQ(chunks.size(), 5u);
    EXPECT_EQ(chunks[4].first, kSprites);
    EXPECT_EQ(chunks[4].second.substr(0, 4), I32(1)) << "the section's own version";
}

// A workspace without sprite work is written as before: the four sections and nothing else, so that
// files made without the MetaSprites page keep their bytes.
TEST_F(SpriteWorkspaceTest, NoSpriteWorkWritesNoSpritesSection)
{
    ASSERT_NE(page.CreateNewLayer("Ground", LayerSize{2, 1}), nullptr);
    ASSERT_TRUE(doc.SaveWorkspace(path.c_str()));
    const auto chunks = Chunks(path);
    ASSERT_EQ(chunks.size(), 4u);
    for (const auto& [id, data] : chunks) EXPECT_NE(id, kSprites);
    // An empty category is sprite work too.
    bank.Categories().Add("Heroes");
    ASSERT_TRUE(doc.SaveWorkspace(path.c_str()));
    EXPECT_EQ(Chunks(path).size(), 5u);
}

// The section spelled out byte for byte: a sheet that is no longer there, with its sprite kept as a
// missing sprite, the frame its import made with a second hotspot, a frame made by hand, two
// categories, and an animation with a <SetSpeed> entry, a frame anchored on hotspot 1 and an empty
// entry. It loads as written, and saves back to the same bytes.
TEST_F(SpriteWorkspaceTest, TheSectionReadsAndWritesAsSpelledOut)
{
    const std::string sprites = I32(1) +                                                // version
                                I32(1) + Str("walk.png") +                              // sheets
                                I32(1) + Str("walk_1") + Str("walk.png") + I32(2) + I32(3) + I32(12) + I32(9) +
                                I32(2) +                                                // frames
                                Str("walk_1") + I32(1) + Str("walk_1") + I32(0) + I32(0) + I32(0) +
                                I32(2) + I32(0) + I32(0) + I32(6) + I32(-4) +
                                Str("") + I32(1) + Str("walk_1") + I32(3) + I32(1) + I32(1) + I32(1) + I32(0) + I32(0) +
                                I32(2) + Str("Global Animations") + Str("Heroes") +     // categories
                                I32(1) + Str("Walk") + I32(1) + I32(120) + I32(3) +     // animations
                                I32(1) + I32(0) + I32(0) + I32(40) +                    // <SetSpeed> 40
                                I32(0) + I32(1) + I32(0) +                              // frame 0, anchor 1
                                I32(2) + I32(0) +                                       // empty
                                I32(0);                                                 // current
    const std::string directory = TempDirectory();
    const std::string file = File({Chunk(kDirectories, I32(1) + Str(directory)), Chunk(kTileSets, I32(0)),
                                   Chunk(kLayers, I32(0)), Chunk(kMaps, I32(0)), Chunk(kSprites, sprites)});
    path = temp.WriteFile("spelled.qmws", file);
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    EXPECT_EQ(SpriteWork(), "Sprite sheets: 1\n"
                            "  0: walk.png  (missing: its sprites are kept)\n"
                            "Sprites: 1\n"
                            "  0: walk_1  sheet walk.png  at 2,3  size 12x9  (missing)\n"
                            "Frames: 2\n"
                            "  0: made for walk_1  layers walk_1@0,0  hotspots 0,0 6,-4\n"
                            "  1: made by hand  layers walk_1@3,1(hidden)  hotspots 0,0\n"
                            "Categories: 2\n"
                            "  0: Global Animations\n"
                            "  1: Heroes\n"
                            "Animations: 1\n"
                            "  0: Walk  category Heroes  speed 120  entries 3  (current)\n"
                            "    0: <SetSpeed> 40 ms\n"
                            "    1: frame 0  anchor 1\n"
                            "    2: (empty)\n");
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{
                                  "WARNING : The sprite sheet walk.png cannot be found. Its sprites are kept, drawn with a "
                                  "missing pattern, and the workspace still names the sheet when it is saved."});
    // A missing sheet loses nothing: the workspace opened whole and saves back the same bytes.
    EXPECT_STREQ(doc.GetWorkspacePath(), path.c_str());
    ASSERT_TRUE(doc.SaveWorkspace(path.c_str()));
    EXPECT_EQ(ReadWholeFile(path), file);
}

// A reader that knows only the four map sections skips the sprites chunk as any chunk of another id
// (here: this reader, with the chunk's id changed): the maps load as saved.
TEST_F(SpriteWorkspaceTest, ReadersThatSkipTheSectionStillReadTheMaps)
{
    BuildSpriteWork();
    const std::string maps = DescribeWorkspace();
    ASSERT_TRUE(doc.SaveWorkspace(path.c_str()));
    auto chunks = Chunks(path);
    chunks[4].first = 0x12345678;
    const std::string skipped = temp.WriteFile("skipped.qmws", Rebuild(chunks));
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_TRUE(doc.OnOpenDocument(skipped.c_str()));
    EXPECT_EQ(DescribeWorkspace(), maps);
    EXPECT_TRUE(bank.IsEmpty());
}

// A sheet that went keeps its sprites as missing sprites of the same size, so that the frames,
// hotspots and animations built on them survive and a save writes them back unchanged. One warning
// names the sheet.
TEST_F(SpriteWorkspaceTest, AMissingSheetKeepsItsSpritesAndEverythingBuiltOnThem)
{
    BuildSpriteWork();
    ASSERT_TRUE(doc.SaveWorkspace(path.c_str()));
    const std::string saved = ReadWholeFile(path);
    ASSERT_TRUE(std::filesystem::remove(temp.Path("wizard_bob.png")));
    ASSERT_TRUE(doc.OnNewDocument());
    messages.Clear();
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));

    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_NE(messages.Last().text.find("WARNING : The sprite sheet wizard_bob.png cannot be found"), std::string::npos);
    EXPECT_STREQ(doc.GetWorkspacePath(), path.c_str());
    ASSERT_EQ(bank.GetSpriteCount(), 11);
    for (int32_t i = 0; i < bank.GetSpriteCount(); ++i) {
        const CSprite& sprite = *bank.GetSprite(i);
        EXPECT_EQ(sprite.IsMissing(), sprite.GetSheetFileName() == "wizard_bob.png") << sprite.GetName();
    }
    EXPECT_EQ(Sprite("wizard_bob_1")->width, 49);
    EXPECT_EQ(Sprite("wizard_bob_1")->height, 65);
    // The pattern is drawn, not see-through: no pixel of a missing sprite's frame is transparent.
    const CPictureBitmap* mask = nullptr;
    ASSERT_NE(bank.GetFrame(3)->GetPicture(&mask), nullptr);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->rows[10][10], 0u);
    ASSERT_TRUE(doc.SaveWorkspace(path.c_str()));
    EXPECT_EQ(ReadWholeFile(path), saved);
}

// A sheet that now gives fewer frames keeps the sprites it no longer gives as missing sprites, with
// one warning naming them; the frames and animations built on them stay.
TEST_F(SpriteWorkspaceTest, ASheetWithFewerFramesKeepsTheSpritesItNoLongerGives)
{
    BuildSpriteWork();
    ASSERT_TRUE(doc.SaveWorkspace(path.c_str()));
    // heroes.png now holds one 3 x 3 frame (a picture is known by its content, not its name).
    WriteSheet(temp, "heroes.png", {".....", ".XXX.", ".X11.", ".X11.", "....."});
    ASSERT_TRUE(doc.OnNewDocument());
    messages.Clear();
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));

    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"WARNING : The sprite sheet heroes.png no longer gives 2 of "
                                                       "its sprites (heroes_2, heroes_3). They are kept, drawn with a "
                                                       "missing pattern."});
    EXPECT_FALSE(Sprite("heroes_1")->IsMissing());
    EXPECT_EQ(Sprite("heroes_1")->width, 3);
    EXPECT_TRUE(Sprite("heroes_2")->IsMissing());
    EXPECT_EQ(Sprite("heroes_2")->width, 31);
    EXPECT_EQ(Sprite("heroes_3")->height, 47);
    EXPECT_EQ(bank.GetFrameCount(), 12);
    EXPECT_EQ(bank.FindAnimation("Idle")->GetEntryCount(), 2);
    EXPECT_EQ(bank.FindAnimation("Idle")->Get(1)->GetFrame()->GetImportSprite(), Sprite("heroes_2"));
}

// A damaged or short sprites section: what was read loads, one message names the section and what
// was wrong, the load counts as incomplete, and nothing of the maps is lost. A later version's
// section, which only appends fields, loads whole.
TEST_F(SpriteWorkspaceTest, ADamagedSectionLoadsWhatItCanAndLosesNoMap)
{
    BuildSpriteWork();
    const std::string maps = DescribeWorkspace();
    ASSERT_TRUE(doc.SaveWorkspace(path.c_str()));
    const auto chunks = Chunks(path);
    const std::string section = chunks[4].second;
    const size_t size = section.size();
    struct Case
    {
        const char* what;
        std::string data;
        const char* damage; // what the message says was wrong; null: not damaged
        int32_t animations; // how many came in
    };
    const Case cases[] = {
        {"cut inside the version", section.substr(0, 2), "no version", 0},
        {"cut after the version", section.substr(0, 4), "the sheet count", 0},
        {"cut a third of the way", section.substr(0, size / 3), "", 0},
        {"cut two thirds of the way", section.substr(0, 2 * size / 3), "", 0},
        {"cut before the current animation", section.substr(0, size - 4), "the current animation cut short", 3},
        {"version 0", I32(0) + section.substr(4), "version 0", 0},
        {"a current animation that is not there", section.substr(0, size - 4) + I32(3),
         "the current animation out of range (3)", 3},
        {"bytes after the last field", section + "zz", "bytes after the last field", 3},
        {"a later version's fields", I32(2) + section.substr(4) + "later fields", nullptr, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto damaged = chunks;
        damaged[4].second = c.data;
        const std::string file = temp.WriteFile("damaged.qmws", Rebuild(damaged));
        ASSERT_TRUE(doc.OnNewDocument());
        messages.Clear();
        ASSERT_TRUE(doc.OnOpenDocument(file.c_str()));
        EXPECT_EQ(DescribeWorkspace(), maps);
        EXPECT_EQ(bank.GetAnimationCount(), c.animations);
        if (!c.damage) {
            EXPECT_TRUE(messages.Messages().empty());
            EXPECT_STREQ(doc.GetWorkspacePath(), file.c_str());
            continue;
        }
        ASSERT_EQ(messages.Count(), 1u);
        const std::string& text = messages.Last().text;
        EXPECT_EQ(text.rfind("ERROR : The workspace file is damaged : " + file + " (sprites: ", 0), 0u) << text;
        EXPECT_NE(text.find(c.damage), std::string::npos) << text;
        EXPECT_EQ(doc.GetWorkspacePath(), nullptr) << "an incomplete workspace can never overwrite its file";
    }
}

// A sheet that changes on disk is offered for reloading, as tile pictures are; Yes cuts the sprites
// of the same names in place and the page shows the new pictures.
TEST_F(SpriteWorkspaceTest, ASheetThatChangesOnDiskIsImportedAgainWhenTheUserSaysSo)
{
    const std::string sheet = WriteSheet(temp, "hero.bmp", {"......", ".XXXX.", ".X11..", "......"});
    ASSERT_TRUE(ImportSpriteSheetFiles(bank, {sheet}));
    ASSERT_EQ(Sprite("hero_1")->width, 4);
    const int updates = spritePage.stripUpdates;
    struct Case
    {
        const char* what;
        bool answer;
        int32_t width;
    };
    const Case cases[] = {{"No keeps the sprite", false, 4}, {"Yes cuts it again", true, 3}};
    int64_t stamp = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSheet(temp, "hero.bmp", {".....", ".XXX.", ".X11.", "....."});
        std::filesystem::last_write_time(sheet, std::filesystem::file_time_type(std::chrono::seconds(stamp++)));
        messages.Clear();
        messages.QueueAnswer(c.answer);
        EXPECT_EQ(watchList.CheckForChanges(), 1);
        ASSERT_EQ(messages.Count(), 1u);
        EXPECT_EQ(messages.Last().text, "File " + sheet + " has changed. Reload it ?");
        EXPECT_EQ(Sprite("hero_1")->width, c.width);
    }
    EXPECT_EQ(spritePage.stripUpdates, updates + 1);
    EXPECT_EQ(bank.GetSpriteCount(), 1);
}

// Every change to the MetaSprites page's work marks the workspace modified, not only the commands.
TEST_F(SpriteWorkspaceTest, EveryChangeToSpriteWorkMarksTheWorkspace)
{
    BuildSpriteWork();
    struct Case
    {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"an animation made", [&] { bank.AddAnimation("Run", 0); }},
        {"an animation renamed", [&] { bank.FindAnimation("Idle")->SetName("Rest"); }},
        {"an animation moved to a category", [&] { bank.MoveAnimationToCategory(bank.FindAnimation("Walk"), 2); }},
        {"a category added", [&] { bank.Categories().Add("Bosses"); }},
        {"a category renamed", [&] { bank.Categories().Rename(1, "Goodies"); }},
        {"an anchor set", [&] { bank.FindAnimation("Walk")->Get(1)->SetAnchor(1); }},
        {"a <SetSpeed> edited",
         [&] { static_cast<CSetSpeedCommandFrame*>(bank.FindAnimation("Walk")->Get(0)->GetCommandFrame())->SetSpeed(80); }},
        {"another animation made current", [&] { bank.SetCurrentAnimation(bank.FindAnimation("Jump")); }},
        {"a hotspot moved", [&] { bank.GetFrame(3)->SetHotSpot(1, 11, 21); }},
        {"a sheet imported", [&] { ImportSpriteSheetFiles(bank, {temp.Path("heroes.png")}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc.SetModifiedFlag(false);
        c.change();
        EXPECT_TRUE(doc.IsModified());
    }
    // Looking changes nothing: the same animation made current again, the same anchor set again.
    doc.SetModifiedFlag(false);
    bank.SetCurrentAnimation(bank.GetCurrentAnimation());
    bank.FindAnimation("Walk")->Get(1)->SetAnchor(1);
    EXPECT_FALSE(doc.IsModified());
}

} // namespace
