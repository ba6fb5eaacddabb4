// qmtool animation: makes (or replaces) an animation of a workspace whose entries show the frames
// the import made for the sprites named, in that order, and saves the workspace as the editor does.
// --speed puts a <SetSpeed> entry first; --category sorts the animation into that category (made
// when there is none of that name). The entries go in through the same commands as a drop on the
// animation strip and the strip's "Insert <SetSpeed> command...". Anything wrong (a bad name, a
// sprite that is not there, a speed out of range) is said, the status is 1 and the file is left
// as it was.
#include "foundation/message_service.h"
#include "foundation/name_text.h"
#include "foundation/shared_item_registry.h"
#include "history/workspace_history.h"
#include "spriteeditor/add_command_frame_command.h"
#include "spriteeditor/add_sprite_frames_command.h"
#include "spriteeditor/meta_sprite_command.h"
#include "spriteeditor/set_speed_command_frame.h"
#include "spriteeditor/speed_dialog_service.h"
#include "spriteeditor/sprite_bank.h"
#include "tools/headless_workspace.h"
#include "tools/tool_command_registry.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

const char* const kSynopsis = "W.qmws NAME --frames SPRITE... [--speed MS] [--category NAME]";

int Usage()
{
    std::fprintf(stderr, "Usage: qmtool animation %s\n", kSynopsis);
    return 2;
}

struct Request
{
    std::string workspace, name;
    std::vector<std::string> sprites;
    std::optional<std::string> speed, category;
};

bool Parse(int argc, char** argv, Request& request)
{
    bool inFrames = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--frames") {
            inFrames = true;
        } else if ((a == "--speed" || a == "--category") && i + 1 < argc) {
            std::optional<std::string>& option = a == "--speed" ? request.speed : request.category;
            if (option) return false;
            option = argv[++i];
            inFrames = false;
        } else if (!a.empty() && a[0] == '-') {
            return false;
        } else if (inFrames) {
            request.sprites.push_back(a);
        } else if (request.workspace.empty()) {
            request.workspace = a;
        } else if (request.name.empty()) {
            request.name = a;
        } else {
            return false;
        }
    }
    return !request.workspace.empty() && !request.name.empty() && !request.sprites.empty();
}

bool Refuse(const std::string& why)
{
    GetMessageService().ShowText(("ERROR : " + why).c_str());
    return false;
}

// The speed asked for, as the Set speed dialog takes it.
bool ReadSpeed(const std::string& text, uint16_t* speed)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || value < CSpeedDialogService::kMinSpeed || value > CSpeedDialogService::kMaxSpeed)
        return Refuse("The speed must be a whole number of milliseconds from " +
                      std::to_string(CSpeedDialogService::kMinSpeed) + " to " +
                      std::to_string(CSpeedDialogService::kMaxSpeed) + " : " + text);
    *speed = uint16_t(value);
    return true;
}

// The index of the frame the import made for each sprite named.
bool FindImportFrames(const CSpriteBank& bank, const std::vector<std::string>& sprites, std::vector<int32_t>* frames)
{
    for (const std::string& name : sprites) {
        const CSprite* sprite = bank.GetSprite(bank.FindSprite(name.c_str()));
        if (!sprite) return Refuse("There is no sprite " + name + " in the workspace");
        int32_t found = -1;
        for (int32_t f = 0; f < bank.GetFrameCount() && found == -1; ++f)
            if (bank.GetFrame(f)->GetImportSprite() == sprite) found = f;
        if (found == -1) return Refuse("No frame shows sprite " + name + " alone");
        frames->push_back(found);
    }
    return true;
}

// The animation to fill, made or emptied, in the category asked for.
CMetaSpriteAnimation* PrepareAnimation(CSpriteBank& bank, const Request& request)
{
    int32_t category = -1;
    if (request.category) {
        category = bank.Categories().Find(*request.category);
        if (category == -1) category = bank.Categories().Add(*request.category);
    }
    CMetaSpriteAnimation* animation = bank.FindAnimation(request.name.c_str());
    if (!animation) return bank.AddAnimation(request.name, category == -1 ? 0 : category);
    while (animation->GetEntryCount() > 0) animation->RemoveAt(animation->GetEntryCount() - 1);
    animation->SetName(request.name);
    if (category != -1) bank.MoveAnimationToCategory(animation, category);
    return animation;
}

bool FillAnimation(const CMetaSpriteAnimation& animation, const std::vector<int32_t>& frames,
                   std::optional<uint16_t> speed)
{
    CWorkspaceHistory& history = GetWorkspaceHistory();
    if (speed) {
        auto command = std::unique_ptr<CSetSpeedCommandFrame>(new (std::nothrow) CSetSpeedCommandFrame);
        // The shared-item registry keeps the command frame from here on, as for the strip's.
        if (!command || !RegisterSharedItem(command.get())) return Refuse("Not enough memory");
        CSetSpeedCommandFrame* registered = command.release();
        registered->SetSpeed(*speed);
        auto add = std::make_unique<CAddCommandFrameCommand>(nullptr, registered, animation.GetName(), 0, 1);
        if (!history.Do(add.get(), 1)) return false;
        add.release();
    }
    auto add = std::make_unique<CAddSpriteFramesCommand>(nullptr, frames.data(), int32_t(frames.size()),
                                                         animation.GetName(), speed ? 1 : 0, 1);
    return RunMetaSpriteCommand(std::move(add), CMetaSpriteCommandReport{IDS_CANT_DROP_CONTENT, IDS_CANT_DROP_CONTENT});
}

int Run(int argc, char** argv)
{
    Request request;
    if (!Parse(argc, argv, request)) return Usage();
    std::optional<uint16_t> speed;
    if (request.speed) {
        uint16_t value = 0;
        if (!ReadSpeed(*request.speed, &value)) return 1;
        speed = value;
    }

    // Names typed in a shell are UTF-8; the workspace stores them as the editor does.
    for (std::string* name : {&request.name, request.category ? &*request.category : nullptr}) {
        if (name && !NameBytesOrSay(QString::fromUtf8(name->c_str()), name)) return 1;
    }

    CHeadlessWorkspace workspace;
    // Only a workspace that loaded completely may be saved again: nothing it lost may be dropped.
    if (workspace.Open(request.workspace.c_str()) != CHeadlessWorkspace::Loaded::Whole) return 1;
    CSpriteBank& bank = GetSpriteBank();
    std::vector<int32_t> frames;
    if (!FindImportFrames(bank, request.sprites, &frames)) return 1;

    CMetaSpriteAnimation* animation = PrepareAnimation(bank, request);
    if (!animation) return 1;
    bank.SetCurrentAnimation(animation);
    if (!FillAnimation(*animation, frames, speed)) return 1;
    if (!workspace.Document().SaveWorkspace(workspace.Document().GetWorkspacePath())) return 1;
    std::printf("%s: %s, %d entries\n", workspace.Document().GetWorkspacePath(),
                NameText(animation->GetName()).toUtf8().constData(), animation->GetEntryCount());
    return std::fflush(stdout) == 0 ? 0 : 1;
}

const CToolCommandRegistration kRegistration(ToolCommand{
    "animation", kSynopsis, "make or replace an animation of a workspace's frames, and save the workspace", Run});

} // namespace
