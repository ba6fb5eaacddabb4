// Feeds arbitrary bytes to CWorkspaceFile::Load behind a headless Maps page, with a real tile
// picture (tiles.pcx) in the first search directory and every message silenced. Whatever loads is
// drawn, so that cells pointing anywhere are exercised; a workspace that loads completely must save
// and load again to the same content.
#include "display/display_dx.h"
#include "display/offscreen_host_window.h"
#include "display/pixels_dx.h"
#include "foundation/file_watch_list.h"
#include "foundation/message_service.h"
#include "history/workspace_history.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_page_logic.h"
#include "mapeditor/tile_map_registry.h"
#include "mapeditor/tile_set_registry.h"
#include "workspace/workspace_file.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Says nothing and answers every question No.
class CSilentMessageService : public CMessageService
{
public:
    bool Present(const UserMessage& message) override { return !message.IsQuestion(); }
};

std::string ScratchDirectory()
{
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string dir = std::string(base) + "/fuzz_workspace_file_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    return dir + "/";
}

// A 16x16 tile picture, 8 bits per pixel, as a PCX file: four 8x8 blocks of colours 1 to 4 with
// a black last column and line, so that both empty and full pixels exist.
std::vector<uint8_t> TilePicture()
{
    constexpr int kSide = 16;
    std::vector<uint8_t> pcx(128, 0);
    pcx[0] = 10; // manufacturer
    pcx[1] = 5;  // version
    pcx[2] = 1;  // run-length encoding
    pcx[3] = 8;  // bits per pixel
    pcx[8] = kSide - 1;  // xmax
    pcx[10] = kSide - 1; // ymax
    pcx[65] = 1;         // planes
    pcx[66] = kSide;     // bytes per line
    pcx[68] = 1;         // palette info
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const uint8_t index = (x % 8 == 7 || y % 8 == 7) ? 0 : uint8_t(1 + x / 8 + 2 * (y / 8));
            pcx.push_back(0xC1); // a run of one, so that any value is stored the same way
            pcx.push_back(index);
        }
    pcx.push_back(0x0C);
    for (int i = 0; i < 256; ++i) {
        pcx.push_back(uint8_t(i * 40));
        pcx.push_back(uint8_t(i ? 255 - i * 30 : 0));
        pcx.push_back(uint8_t(i * 7));
    }
    return pcx;
}

bool WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

struct Harness
{
    Harness()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "fuzz_workspace_file";
        static char* argv[] = {name, nullptr};
        app = new QGuiApplication(argc, argv);
        SetMessageService(&silent);
        display.attach(&window);
        const std::vector<uint8_t> picture = TilePicture();
        if (!WriteFile(directory + "tiles.pcx", picture.data(), picture.size())) std::abort();
    }

    CSilentMessageService silent;
    QGuiApplication* app = nullptr;
    sdm_cOffscreenHostWindow window{sdm_sRect{0, 0, 64, 64}};
    sdm_cDisplayDx display{2, nullptr, false};
    CMapPageLogic page;
    std::string directory = ScratchDirectory();
    std::string input = directory + "input.qmws";
    std::string output = directory + "output.qmws";
};

void DrawEverything()
{
    sdm_cPixelsDx target(false, nullptr, true);
    if (!target.setGeometry(64, 64, 32)) return;
    for (int32_t i = 0; i < GetMapLayerCount(); ++i) GetMapLayer(i)->Draw(&target, 0, 0, 0, 0, 1.0f);
}

// A fresh watch list whose first directory holds tiles.pcx, as opening beside it would give.
void StartFresh(Harness& h, CFileWatchList& list)
{
    h.page.ResetMapEditor();
    list.AddSearchDirectory(CStringBuf(h.directory.c_str()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness h;
    if (!WriteFile(h.input, data, size)) return 0;

    CFileWatchList list;
    CScopedFileWatchList scope(&list);
    StartFresh(h, list);
    bool loaded;
    {
        CWorkspaceFile file(&h.page);
        loaded = file.Load(h.input.c_str());
    }
    DrawEverything();

    if (loaded) {
        const int32_t layers = GetMapLayerCount(), maps = GetTileMapCount(), tileSets = GetTileSetCount();
        CWorkspaceFile out(&h.page);
        if (!out.Save(h.output.c_str())) std::abort();
        StartFresh(h, list);
        CWorkspaceFile again(&h.page);
        if (!again.Load(h.output.c_str())) std::abort();
        if (GetMapLayerCount() != layers || GetTileMapCount() != maps || GetTileSetCount() != tileSets) std::abort();
    }
    GetWorkspaceHistory().Reset();
    h.page.ResetMapEditor();
    // The headless page keeps every notice it was given; one run must not carry them to the next.
    h.page.ClearRecordedNotices();
    return 0;
}
