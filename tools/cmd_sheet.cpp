// qmtool sheet: imports sprite sheets into a fresh sprite bank, as the editor's import command does,
// and lists the sprites and frames they gave. A sheet that fails prints the editor's messages and
// the status is 1, after listing what the sheets before it gave.
//
// With --into W.qmws the sheets are imported into that workspace (a new one when the file does not
// exist) and it is saved as the editor saves it, backups included; the file is left as it was when
// the workspace does not open completely or a sheet fails.
#include "spriteeditor/sprite_bank.h"
#include "spriteeditor/sprite_sheet_import.h"
#include "tools/headless_workspace.h"
#include "tools/json_text.h"
#include "tools/tool_command_registry.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

const char* const kSynopsis = "FILE... [--json] [--into W.qmws]";

int Usage()
{
    std::fprintf(stderr, "Usage: qmtool sheet %s\n", kSynopsis);
    return 2;
}

struct SpriteInfo
{
    std::string name;
    std::string sheet;
    int32_t left, top, width, height;
};

struct FrameInfo
{
    int32_t index;
    std::string sprite; // the first sprite layer's name, empty for none
    bool composed;      // false: the picture could not be made
    int32_t width, height;
};

std::vector<SpriteInfo> Sprites(const CSpriteBank& bank)
{
    std::vector<SpriteInfo> sprites;
    for (int32_t i = 0; i < bank.GetSpriteCount(); ++i) {
        const CSprite& s = *bank.GetSprite(i);
        sprites.push_back({s.GetName(), s.GetSheetFileName(), s.GetSheetLeft(), s.GetSheetTop(), s.width, s.height});
    }
    return sprites;
}

std::vector<FrameInfo> Frames(const CSpriteBank& bank)
{
    std::vector<FrameInfo> frames;
    for (int32_t i = 0; i < bank.GetFrameCount(); ++i) {
        CMetaSpriteFrame& frame = *bank.GetFrame(i);
        const auto* sprite = dynamic_cast<const CSprite*>(frame.GetPlacementSprite(1));
        const CPictureBitmap* picture = frame.GetPicture();
        frames.push_back({i, sprite ? sprite->GetName() : std::string(), picture != nullptr,
                          picture ? picture->width : 0, picture ? picture->height : 0});
    }
    return frames;
}

void PrintText(const std::vector<SpriteInfo>& sprites, const std::vector<FrameInfo>& frames)
{
    std::printf("Sprites: %zu\n", sprites.size());
    for (size_t i = 0; i < sprites.size(); ++i) {
        const SpriteInfo& s = sprites[i];
        std::printf("  %zu: %s  sheet %s  at %d,%d  size %dx%d\n", i, s.name.c_str(), s.sheet.c_str(), s.left, s.top,
                    s.width, s.height);
    }
    std::printf("Frames: %zu\n", frames.size());
    for (const FrameInfo& f : frames) {
        const std::string size = f.composed ? std::to_string(f.width) + "x" + std::to_string(f.height) : "none";
        std::printf("  %d: sprite %s  composed %s\n", f.index, f.sprite.empty() ? "(none)" : f.sprite.c_str(),
                    size.c_str());
    }
}

void PrintJson(const std::vector<SpriteInfo>& sprites, const std::vector<FrameInfo>& frames, bool imported)
{
    std::string out = "{\"imported\":" + std::string(imported ? "true" : "false");
    out += ",\"sprites\":" + JsonArrayOf(sprites, [](const SpriteInfo& s) {
        return "{\"name\":" + JsonString(s.name) + ",\"sheet\":" + JsonString(s.sheet) +
               ",\"left\":" + std::to_string(s.left) + ",\"top\":" + std::to_string(s.top) +
               ",\"width\":" + std::to_string(s.width) + ",\"height\":" + std::to_string(s.height) + "}";
    });
    out += ",\"frames\":" + JsonArrayOf(frames, [](const FrameInfo& f) {
        const std::string size = f.composed ? ",\"width\":" + std::to_string(f.width) + ",\"height\":" +
                                                  std::to_string(f.height)
                                            : ",\"width\":null,\"height\":null";
        return "{\"index\":" + std::to_string(f.index) + ",\"sprite\":" +
               (f.sprite.empty() ? std::string("null") : JsonString(f.sprite)) + size + "}";
    });
    out += "}\n";
    std::fputs(out.c_str(), stdout);
}

// The sheets as the editor's file dialog gives them: full paths, so that the folder that joins the
// search directories does not depend on where qmtool ran.
std::vector<std::string> FullPaths(const std::vector<std::string>& paths)
{
    std::vector<std::string> full;
    for (const std::string& path : paths) {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(path, error);
        full.push_back(error ? path : absolute.lexically_normal().string());
    }
    return full;
}

// Imports into the workspace at target and saves it; 0 when saved.
int ImportInto(const std::string& target, const std::vector<std::string>& paths, bool json)
{
    CHeadlessWorkspace workspace;
    if (!workspace.OpenToChange(target.c_str())) return 1;
    CSpriteBank& bank = GetSpriteBank();
    const bool imported = ImportSpriteSheetFiles(bank, FullPaths(paths));
    if (json)
        PrintJson(Sprites(bank), Frames(bank), imported);
    else
        PrintText(Sprites(bank), Frames(bank));
    if (std::fflush(stdout) != 0 || !imported) return 1;
    return workspace.Document().SaveWorkspace(target.c_str()) ? 0 : 1;
}

int Run(int argc, char** argv)
{
    std::vector<std::string> paths;
    std::string into;
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--json")
            json = true;
        else if (a == "--into" && i + 1 < argc && into.empty())
            into = argv[++i];
        else if (!a.empty() && a[0] != '-')
            paths.push_back(a);
        else
            return Usage();
    }
    if (paths.empty()) return Usage();
    if (!into.empty()) return ImportInto(into, paths, json);

    CSpriteBank bank;
    const bool imported = ImportSpriteSheetFiles(bank, paths);
    const std::vector<SpriteInfo> sprites = Sprites(bank);
    const std::vector<FrameInfo> frames = Frames(bank);
    if (json)
        PrintJson(sprites, frames, imported);
    else
        PrintText(sprites, frames);
    const bool written = std::fflush(stdout) == 0;
    return written && imported ? 0 : 1;
}

const CToolCommandRegistration kRegistration(ToolCommand{
    "sheet", kSynopsis, "import sprite sheets and list the sprites and frames they give (--into: into a workspace)",
    Run});

} // namespace
