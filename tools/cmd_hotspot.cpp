// qmtool hotspot: adds a hotspot at (X, Y) to every frame an animation of a workspace shows, as the
// animation view's add-hotspot tool does, so the new hotspot stands for the same point in each; with
// --anchor every frame entry of the animation is anchored on it, as the set-anchor tool does. The
// workspace is saved as the editor saves it. Anything wrong is said, the status is 1 and the file is
// left as it was.
#include "foundation/message_service.h"
#include "foundation/name_text.h"
#include "spriteeditor/add_hot_spot_command.h"
#include "spriteeditor/meta_sprite_animation.h"
#include "spriteeditor/meta_sprite_frame.h"
#include "spriteeditor/set_anchor_command.h"
#include "spriteeditor/sprite_bank.h"
#include "tools/headless_workspace.h"
#include "tools/number_list.h"
#include "tools/tool_command_registry.h"

#include <QString>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kSynopsis = "W.qmws ANIMATION X,Y [--anchor]";

int Usage()
{
    std::fprintf(stderr, "Usage: qmtool hotspot %s\n", kSynopsis);
    return 2;
}

// Anchors each frame entry on the hotspot just added to its frame, its last.
bool AnchorOnLastHotSpot(const CMetaSpriteAnimation& animation)
{
    for (int32_t i = 0; i < animation.GetEntryCount(); ++i) {
        const CAnimationEntry* entry = animation.Get(i);
        if (entry->GetKind() != CAnimationEntry::kSpriteFrame || !entry->GetFrame()) continue;
        const int32_t anchor = entry->GetFrame()->GetHotSpotCount() - 1;
        if (!RunMetaSpriteCommand(std::make_unique<CSetAnchorCommand>(nullptr, animation.GetName(), i, anchor),
                                  CSetAnchorCommand::kReport))
            return false;
    }
    return true;
}

int Run(int argc, char** argv)
{
    std::vector<std::string> positional;
    bool anchor = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--anchor" && !anchor)
            anchor = true;
        else if (a.empty() || (a[0] == '-' && !std::isdigit(static_cast<unsigned char>(a[1])))) // -3,2 is a point
            return Usage();
        else
            positional.push_back(a);
    }
    std::vector<int32_t> point;
    if (positional.size() != 3 || !ParseNumberList(positional[2], ',', 2, INT16_MIN, INT16_MAX, &point)) return Usage();
    std::string name = positional[1];
    // Names typed in a shell are UTF-8; the workspace stores them as the editor does.
    if (!NameBytesOrSay(QString::fromUtf8(name.c_str()), &name)) return 1;

    CHeadlessWorkspace workspace;
    // Only a workspace that loaded completely may be saved again: nothing it lost may be dropped.
    if (workspace.Open(positional[0].c_str()) != CHeadlessWorkspace::Loaded::Whole) return 1;
    CSpriteBank& bank = GetSpriteBank();
    CMetaSpriteAnimation* animation = bank.FindAnimation(name.c_str());
    if (!animation) {
        GetMessageService().ShowText(("ERROR : There is no animation " + name + " in the workspace").c_str());
        return 1;
    }
    if (!RunMetaSpriteCommand(std::make_unique<CAddHotSpotCommand>(nullptr, name, point[0], point[1]),
                              CAddHotSpotCommand::kReport))
        return 1;
    if (anchor && !AnchorOnLastHotSpot(*animation)) return 1;
    if (!workspace.Document().SaveWorkspace(workspace.Document().GetWorkspacePath())) return 1;
    std::printf("%s: %s, hotspot at %d,%d%s\n", workspace.Document().GetWorkspacePath(),
                NameText(animation->GetName()).toUtf8().constData(), point[0], point[1], anchor ? ", anchored" : "");
    return std::fflush(stdout) == 0 ? 0 : 1;
}

const CToolCommandRegistration kRegistration(ToolCommand{
    "hotspot", kSynopsis, "add a hotspot to every frame of an animation (--anchor: anchor it there), and save", Run});

} // namespace
