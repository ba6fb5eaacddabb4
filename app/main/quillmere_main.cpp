#include "app/shell/process_objects.h"
#include "app/shell/quillmere_app.h"
#include "display/display_dx.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Qt aborts when it cannot reach a display; say so plainly first.
bool HasDisplay()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) return true; // the user chose a platform (offscreen, vnc, ...)
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

} // namespace

int main(int argc, char** argv)
{
    // Answered before Qt starts, so that it works without a display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("quillmere %s\n", QM_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (!HasDisplay()) {
        std::fprintf(stderr,
                     "quillmere: no graphical display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                     "Start Quillmere from a desktop session, or use qmtool for work without a window.\n");
        return 1;
    }
    // Made in this order and destroyed in the reverse one: the shared objects, the application,
    // then the display (two blocks, no log file, no 3D).
    CProcessObjects objects;
    CQuillmereApp app(argc, argv, objects);
    sdm_cDisplayDx display(2, nullptr, false);
    app.SetDisplay(&display);

    if (!app.InitInstance()) return app.ExitInstance(1);
    return app.ExitInstance(app.exec());
}
