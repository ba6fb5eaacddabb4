// qmtool animations: exports a workspace's animations for game engines as the editor's File >
// "Export animations..." does: OUT.json with the atlas OUT.png (and further pages), and with --gif
// a preview OUT-NAME.gif of each animation. --animation exports that one alone. Every file is
// written or none; what went wrong is said and the status is 1.
#include "animexport/animation_exporter.h"
#include "foundation/message_service.h"
#include "foundation/name_text.h"
#include "spriteeditor/sprite_bank.h"
#include "tools/headless_workspace.h"
#include "tools/tool_command_registry.h"

#include <QString>

#include <cstdio>
#include <string>

namespace {

const char* const kSynopsis = "W.qmws -o OUT.json [--animation NAME] [--gif]";

int Usage()
{
    std::fprintf(stderr, "Usage: qmtool animations %s\n", kSynopsis);
    return 2;
}

struct Request
{
    std::string workspace;
    CAnimationExporter::Options options;
    bool oneAnimation = false;
};

bool Parse(int argc, char** argv, Request& request)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "-o" && hasValue && request.options.jsonPath.empty()) {
            request.options.jsonPath = argv[++i];
            if (request.options.jsonPath.empty()) return false;
        } else if (a == "--animation" && hasValue && !request.oneAnimation) {
            request.options.animation = argv[++i];
            request.oneAnimation = true;
        } else if (a == "--gif" && !request.options.gif) {
            request.options.gif = true;
        } else if (!a.empty() && a[0] != '-' && request.workspace.empty()) {
            request.workspace = a;
        } else {
            return false;
        }
    }
    return !request.workspace.empty() && !request.options.jsonPath.empty() &&
           !(request.oneAnimation && request.options.animation.empty());
}

int Run(int argc, char** argv)
{
    Request request;
    if (!Parse(argc, argv, request)) return Usage();
    // A name typed in a shell is UTF-8; the workspace stores names as the editor does.
    if (request.oneAnimation &&
        !NameBytesOrSay(QString::fromUtf8(request.options.animation.c_str()), &request.options.animation))
        return 1;

    CHeadlessWorkspace workspace;
    // What only partly loaded is not the workspace on disk: it is not exported.
    if (workspace.Open(request.workspace.c_str()) != CHeadlessWorkspace::Loaded::Whole) return 1;
    CAnimationExporter exporter;
    if (!exporter.Export(GetSpriteBank(), request.options)) return 1;
    for (const std::string& path : exporter.Written()) std::printf("%s\n", path.c_str());
    for (const std::string& name : exporter.WithoutPreview())
        GetMessageService().ShowText(("Animation " + name + " shows no frame: it has no GIF.").c_str());
    return std::fflush(stdout) == 0 ? 0 : 1;
}

const CToolCommandRegistration kRegistration(ToolCommand{
    "animations", kSynopsis,
    "export a workspace's animations as an atlas PNG with JSON for game engines, and as GIF previews", Run});

} // namespace
