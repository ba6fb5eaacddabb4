// A real consumer of the JSON: PixiJS's own Spritesheet parser, run under node on an export (the
// packages pinned in tests/animexport/pixi, installed by scripts/node-deps.sh), finds every frame
// rectangle, size, anchor and animation that the bank holds.
#include "foundation/name_text.h"
#include "spriteeditor/meta_sprite_animation.h"
#include "spriteeditor/meta_sprite_frame.h"
#include "tests/animexport/export_test_bank.h"
#include "tests/animexport/exported_files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <filesystem>

namespace {

// What check.mjs printed, or an empty object after a failure that it reports.
QJsonObject RunPixi(const std::vector<std::string>& jsonFiles)
{
    const std::string folder = QM_PIXI_CHECK_DIR;
    if (!std::filesystem::exists(folder + "/node_modules/pixi.js/package.json")) {
        ADD_FAILURE() << "PixiJS is not installed in " << folder << ": run scripts/node-deps.sh";
        return QJsonObject();
    }
    QStringList arguments{QString::fromStdString(folder + "/check.mjs")};
    for (const std::string& file : jsonFiles) arguments << QString::fromStdString(file);
    QProcess node;
    node.start(QStringLiteral("node"), arguments);
    if (!node.waitForFinished(120000) || node.exitStatus() != QProcess::NormalExit || node.exitCode() != 0) {
        ADD_FAILURE() << "node failed: " << node.errorString().toStdString() << "\n"
                      << node.readAllStandardError().toStdString();
        return QJsonObject();
    }
    return QJsonDocument::fromJson(node.readAllStandardOutput()).object();
}

TEST_F(ExportTest, PixiJsLoadsEveryFrameAnchorAndAnimationTheBankHolds)
{
    BuildAnimations();
    ASSERT_TRUE(Export(dir.Path("anim.json"), false)) << testing::PrintToString(MessageTexts());
    const QJsonObject pixi = RunPixi({dir.Path("anim.json")});
    ASSERT_FALSE(pixi.isEmpty());
    const QJsonObject frames = ReadJson(dir.Path("anim.json"))["frames"].toObject();
    const QJsonObject textures = pixi["textures"].toObject();

    QJsonObject expectedAnimations;
    int entries = 0;
    for (int32_t a = 0; a < bank.GetAnimationCount(); ++a) {
        const CMetaSpriteAnimation& animation = *bank.GetAnimation(a);
        const QString name = NameText(animation.GetName());
        QJsonArray keys;
        for (int32_t i = 0; i < animation.GetEntryCount(); ++i) {
            CMetaSpriteFrame* frame = animation.Get(i)->GetFrame();
            if (!frame) continue;
            const QString key = name + "/" + QString::number(i);
            SCOPED_TRACE(key.toStdString());
            keys.append(key);
            ++entries;
            const QJsonObject texture = textures[key].toObject();
            ASSERT_FALSE(texture.isEmpty());
            // PixiJS reads the rectangle the atlas holds the frame in (its pixels are checked
            // against the frame by the atlas tests), and the frame's own size and anchor.
            EXPECT_EQ(texture["frame"].toObject(), frames[key]["frame"].toObject());
            int32_t w = 0, h = 0, x = 0, y = 0;
            ViewSize(*frame, &w, &h);
            EXPECT_EQ(texture["orig"].toObject(), (QJsonObject{{"w", w}, {"h", h}}));
            int32_t anchor = animation.Get(i)->GetAnchor();
            if (anchor >= frame->GetHotSpotCount()) anchor = 0;
            ASSERT_TRUE(frame->GetHotSpot(anchor, &x, &y));
            EXPECT_DOUBLE_EQ(texture["anchor"]["x"].toDouble(), double(x) / w);
            EXPECT_DOUBLE_EQ(texture["anchor"]["y"].toDouble(), double(y) / h);
        }
        expectedAnimations[name] = keys;
    }
    EXPECT_EQ(textures.size(), entries);
    EXPECT_EQ(pixi["animations"].toObject(), expectedAnimations);
}

} // namespace
