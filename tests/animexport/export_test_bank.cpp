/*
 * Fills the bank from copies of the test sheets and runs the workspace saver and the exporter on
 * it. The constructor only imports the sheets and adds the feet hotspots; a test calls
 * BuildAnimations, or AddAnimation for its own. The bank is held by reference and outlives the
 * fixture, so history and bank are reset both before and after a test.
 */
#include "tests/animexport/export_test_bank.h"

#include "animexport/animation_exporter.h"
#include "foundation/name_text.h"
#include "foundation/shared_item_registry.h"
#include "history/workspace_history.h"
#include "mapeditor/map_page_logic.h"
#include "spriteeditor/set_speed_command_frame.h"
#include "workspace/quillmere_doc.h"

#include <QImage>

#include <filesystem>

ExportTest::ExportTest() : bank(GetSpriteBank())
{
    GetWorkspaceHistory().Reset();
    bank.Reset();
    for (const char* sheet : {"heroes.png", "wizard_bob.png"}) {
        // The copies stay in dir, so a listing of that folder shows both sheets.
        std::filesystem::copy_file(TestDataPath(std::string("spriteeditor/") + sheet), dir.Path(sheet));
        EXPECT_TRUE(bank.ImportSpriteSheet(dir.Path(sheet).c_str()));
    }
    for (int n = 1; n <= 8; ++n) Frame("wizard_bob_" + std::to_string(n))->AddHotSpot(Feet(n).x, Feet(n).y);
    // The bank is given the name in its stored bytes, while the JSON is compared with the UTF-8
    // text.
    EXPECT_TRUE(NameBytes(QString::fromUtf8("Hop \"up\"/\xc3\xb6"), &hop));
}

ExportTest::~ExportTest()
{
    GetWorkspaceHistory().Reset();
    bank.Reset();
}

// Finds a frame by the identity of the sprite it was imported for. An unknown name gives a null
// sprite, which must not match a frame without one; it adds a test failure and returns null.
CMetaSpriteFrame* ExportTest::Frame(const std::string& sprite) const
{
    const CSprite* wanted = bank.GetSprite(bank.FindSprite(sprite.c_str()));
    for (int32_t f = 0; f < bank.GetFrameCount(); ++f)
        if (wanted && bank.GetFrame(f)->GetImportSprite() == wanted) return bank.GetFrame(f);
    ADD_FAILURE() << "no frame for " << sprite;
    return nullptr;
}

CHotSpot ExportTest::Feet(int n)
{
    // Feet(1) is (22, 63) and Feet(3) is (26, 64). The x differs for each n, so an anchor taken
    // from the wrong pose shows.
    return {int16_t(20 + 2 * n), int16_t(64 - n % 3)};
}

CMetaSpriteAnimation* ExportTest::AddAnimation(const std::string& name, uint16_t speed,
                                               const std::vector<TestEntry>& entries)
{
    CMetaSpriteAnimation* animation = bank.AddAnimation(name, 0);
    animation->SetSpeed(speed);
    for (const TestEntry& e : entries) {
        auto* entry = new CAnimationEntry;
        if (e.frame) {
            entry->SetFrame(e.frame);
            entry->SetAnchor(e.anchor);
        } else {
            auto* command = new CSetSpeedCommandFrame;
            RegisterSharedItem(command);
            command->SetSpeed(e.speed);
            entry->SetCommandFrame(command);
        }
        animation->Insert(entry, 1, -1);
    }
    return animation;
}

void ExportTest::BuildAnimations()
{
    const auto wizard = [this](int n) { return TestEntry{Frame("wizard_bob_" + std::to_string(n)), 1, 0}; };
    const auto speed = [](uint16_t ms) { return TestEntry{nullptr, 0, ms}; };
    // The speeds take indices 2 and 6, so the frames stand at 0, 1, 3, 4, 5 and 7. Frame 2 is
    // shown at both 120 and 60.
    AddAnimation("Walk", 120, {wizard(1), wizard(2), speed(60), wizard(3), wizard(4), wizard(2), speed(16), wizard(5)});
    AddAnimation("Rose", 40, {{Frame("heroes_1"), 0, 0}, {Frame("heroes_3"), 5, 0}});
    AddAnimation(hop, 100, {{Frame("heroes_2"), 0, 0}, {Frame("heroes_2"), 0, 0}, wizard(1)});
    bank.SetCurrentAnimation(bank.GetAnimation(0));
}

bool ExportTest::SaveWorkspace(const std::string& path)
{
    // Declared before the document, which points to it, and so destroyed after it.
    CMapPageLogic page;
    CQuillmereDoc document(&page);
    return document.SaveWorkspace(path.c_str());
}

bool ExportTest::Export(const std::string& jsonPath, bool gif, const std::string& only)
{
    CAnimationExporter exporter;
    // The options take the name before the GIF flag, the reverse of this method's parameters.
    return exporter.Export(bank, {jsonPath, only, gif});
}

std::vector<std::string> ExportTest::MessageTexts() const
{
    std::vector<std::string> texts;
    for (const UserMessage& m : messages.Messages()) texts.push_back(m.text);
    return texts;
}

std::vector<std::string> WriteManyColourSheets(const CTestTempDir& dir)
{
    std::vector<std::string> paths;
    for (int sheet = 0; sheet < 2; ++sheet) {
        QVector<QRgb> colours(256, qRgb(0, 0, 0));
        for (int i = 0; i < 256; ++i)
            colours[i] = sheet == 0 ? qRgb(i, 255 - i, (i * 7) & 0xFF) : qRgb((i * 3) & 0xFF, i, 128 + (i & 0x3F));
        colours[16] = qRgb(255, 0, 255);
        // One 17 x 17 frame (its marker row and column and 16 x 16 pixels) inside a border of index 0.
        QImage image(19, 19, QImage::Format_Indexed8);
        image.setColorTable(colours);
        image.fill(0);
        int next = 0;
        for (int y = 1; y < 18; ++y) {
            for (int x = 1; x < 18; ++x) {
                uchar index = 16;
                // Only the corner at (1, 1) has index 0 above it, so the other marker pixels start
                // no frame.
                if (x > 1 && y > 1) {
                    // Runs through 1 to 255 without 16. The 256 pixels use all 254 indices, with 1
                    // and 2 used twice, and none is a separator.
                    do index = uchar(1 + next++ % 255); while (index == 16);
                }
                image.scanLine(y)[x] = index;
            }
        }
        paths.push_back(dir.Path(sheet == 0 ? "many_a.png" : "many_b.png"));
        EXPECT_TRUE(image.save(QString::fromStdString(paths.back()), "PNG"));
    }
    return paths;
}
