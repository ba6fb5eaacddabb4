// Produces the README's picture of the MetaSprites page: the main window offscreen at 1280 x 800,
// with a real sprite sheet imported (tests/data/spriteeditor/wizard_bob.png, eight poses of a
// wizard), an animation "Idle" in a category "Heroes" holding every frame and a <SetSpeed> entry,
// a hotspot in the wizard's hand, and the animation view enlarged over its checkerboard. The
// picture is written to <build directory>/docs/editor-metasprites.png.
//
// To regenerate docs/editor-metasprites.png:
//   cmake --build <build directory> --target app_tests
//   (cd <build directory> && ctest -R EditorMetaSpritesScreenshotTest)
//   cp <build directory>/docs/editor-metasprites.png docs/editor-metasprites.png
#include "tests/app/editor_fixture.h"

#include "app/metasprites/animation_tree_view.h"
#include "app/metasprites/main_view_meta_sprites.h"
#include "app/metasprites/meta_sprite_animation_view.h"
#include "app/metasprites/meta_sprite_dialogs.h"
#include "app/metasprites/meta_sprite_strip_view.h"
#include "spriteeditor/add_command_frame_command.h"
#include "spriteeditor/add_sprite_frames_command.h"
#include "spriteeditor/meta_sprite_animation.h"
#include "spriteeditor/meta_sprite_frame.h"
#include "spriteeditor/set_speed_command_frame.h"
#include "spriteeditor/sprite_bank.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>

#include <memory>
#include <numeric>
#include <optional>
#include <vector>

namespace {

class EditorMetaSpritesScreenshotTest : public EditorFixture
{
protected:
    void TearDown() override
    {
        // The recorded commands refer to the strips and to this bank's animations.
        GetWorkspaceHistory().Reset();
        if (previousDialogs) SetModalDialogRunner(std::move(*previousDialogs));
        SetApplicationSpriteBank(nullptr);
        bank.reset();
        EditorFixture::TearDown();
    }

    // The next dialog of the page gets text typed into its name edit, and OK.
    void AnswerNextDialog(int editId, const char* text)
    {
        ModalDialogRunner previous = SetModalDialogRunner(TypeAndConfirm({{editId, QString::fromLatin1(text)}}));
        if (!previousDialogs) previousDialogs = std::move(previous);
    }

    std::optional<ModalDialogRunner> previousDialogs; // the runner before the first answer
    std::unique_ptr<CSpriteBank> bank;
};

TEST_F(EditorMetaSpritesScreenshotTest, TheMetaSpritesPageShowsAnAnimation)
{
    SelectPage(CQuillmereView::kMetaSpritesPageId);
    auto* sprites = View().findChild<CMainViewMetaSprites*>();
    ASSERT_NE(nullptr, sprites);
    bank = std::make_unique<CSpriteBank>(sprites);
    SetApplicationSpriteBank(bank.get());
    ASSERT_TRUE(bank->ImportSpriteSheet(TestDataPath("spriteeditor/wizard_bob.png").c_str()));
    sprites->UpdateSpriteStrips();
    ASSERT_EQ(8, bank->GetFrameCount());

    // A category, then the animation under it (the tree puts new animations in the selected one).
    AnswerNextDialog(CNewCategoryDialog::kIdName, "Heroes");
    QTreeWidgetItem* heroes = sprites->AnimationTree()->AddCategoryItem();
    ASSERT_NE(nullptr, heroes);
    sprites->AnimationTree()->setCurrentItem(heroes);
    AnswerNextDialog(CNewAnimationDialog::kIdName, "Idle");
    CMetaSpriteAnimation* idle = sprites->CreateNewAnimation();
    ASSERT_NE(nullptr, idle);

    // Every frame in order, a speed change after the fourth, and a hotspot in the wizard's hand.
    auto* strip = sprites->Strip(CMainViewMetaSprites::kAnimationStrip);
    std::vector<int32_t> frames(8);
    std::iota(frames.begin(), frames.end(), 0);
    ASSERT_EQ(1, GetWorkspaceHistory().Do(new CAddSpriteFramesCommand(strip, frames.data(), 8, "Idle", 0), 1));
    auto* speed = new CSetSpeedCommandFrame();
    speed->SetSpeed(250);
    ASSERT_EQ(1, GetWorkspaceHistory().Do(new CAddCommandFrameCommand(strip, speed, "Idle", 4), 1));
    for (int32_t f = 0; f < bank->GetFrameCount(); ++f) ASSERT_TRUE(bank->GetFrame(f)->AddHotSpot(30, 40));

    auto* view = static_cast<CMetaSpriteAnimationView*>(sprites->GetPane(CMainViewMetaSprites::kAnimationView));
    view->SetZoom(4);
    view->SetDisplayOffset(-25, -33); // the frame's middle at the view's centre
    view->SetCheckerboardOn(true);
    sprites->PostToPanes(WM_SPRITE_SELECT_ENTRY, 2);
    QCoreApplication::sendPostedEvents();

    frame->resize(1280, 800);
    QCoreApplication::processEvents();
    const QPixmap shot = frame->grab();
    ASSERT_EQ(QSize(1280, 800), shot.size());
    const QString directory = QStringLiteral(QM_BINARY_DIR "/docs");
    ASSERT_TRUE(QDir().mkpath(directory));
    const QString file = directory + QStringLiteral("/editor-metasprites.png");
    ASSERT_TRUE(shot.save(file, "PNG"));

    // The picture shows the animation: the view holds the wizard's blue robe over the
    // checkerboard, and the animation strip the orange <SetSpeed> cell.
    const QImage picture = QImage(file).convertToFormat(QImage::Format_RGB32);
    auto count = [this, &picture](QWidget* pane, auto&& match) {
        const QRect area(pane->mapTo(frame.get(), QPoint(0, 0)), pane->size());
        int found = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) found += match(QColor(picture.pixel(x, y)));
        return found;
    };
    EXPECT_GT(count(view, [](const QColor& c) { return c.blue() > 120 && c.red() < 100 && c.green() < 100; }), 500);
    EXPECT_GT(count(strip, [](const QColor& c) { return c.red() > 200 && c.green() > 100 && c.green() < 190 && c.blue() < 60; }),
              500);
    EXPECT_EQ(9, idle->GetEntryCount());
}

} // namespace
