#include "mapeditor/tile_set.h"

#include "display/display.h"
#include "display/picture_loader.h"
#include "foundation/file_watch_list.h"
#include "foundation/message_service.h"
#include "foundation/string_table.h"
#include "foundation/wait_cursor.h"
#include "mapeditor/map_brush.h"
#include "mapeditor/map_cell.h"
#include "mapeditor/map_layer_registry.h"

#include <string>
#include <sys/stat.h>

namespace {

// The missing-tile pattern: 8x8 pixels of magenta and dark purple quarters, which no tile picture
// of a game is likely to show, so that the cells of a missing picture stand out wherever they are.
// (Not black: black is see-through where layers are stacked.)
constexpr unsigned kPatternSide = 8;

bool IsRegularFile(const char* path)
{
    struct stat info;
    return path && ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

CTileSet::CTileSet() : sdm_cWin32Pixels(false, nullptr, true) {}

CTileSet::~CTileSet() { RemoveWatch(); }

void CTileSet::RemoveWatch()
{
    if (m_watchId != -1 && m_watchList) m_watchList->RemoveWatch(m_watchId);
    m_watchId = -1;
    m_watchList = nullptr;
}

void CTileSet::ShowLoadFailure(const char* path, const std::string& reason)
{
    std::string text = FormatSubjectMessage(LoadText(IDS_CANT_LOAD_BITMAP), path, SubjectLayout::Inline);
    text += "\n";
    text += reason == sdm_cPictureLoader::kTooLargeText ? reason : LoadText(IDS_BITMAP_256_COLORS_HINT);
    GetMessageService().Present(UserMessage{MessageShape::Formatted, kMessageCaption, text});
}

bool CTileSet::Load(const char* path)
{
    // The picture is checked in a scratch buffer first, so that a picture of the wrong depth never
    // replaces the one this tile set shows.
    // Only regular files count: opening a FIFO or a device named like a picture would wait for
    // ever or read without end.
    bool ok = IsRegularFile(path);
    std::string reason;
    if (ok) {
        sdm_cWin32Pixels probe(false, nullptr, false);
        ok = probe.loadPicture(path, true, false, false, nullptr) && probe.getPicture().bitsPerPixel == 8;
        reason = probe.getLoadError();
    }
    if (ok) DropBlockAtlases();
    ok = ok && loadPicture(path, true, false, false, nullptr);
    if (ok) {
        m_path = path;
        m_missing = false;
        m_missingFileName.clear();
        RemoveWatch();
        m_watchList = &GetFileWatchList();
        m_watchId = m_watchList->AddWatch(path, kWatchTag, this);
        ok = m_watchId != -1;
    }
    if (!ok) ShowLoadFailure(path, reason);
    return ok;
}

bool CTileSet::MakeMissing(const char* fileName)
{
    if (!fileName) return false;
    // In the display's format, as loaded pictures are (16 bits without a display).
    const sdm_cDisplay* display = sdm_cDisplay::getCurrent();
    const unsigned depth = display ? display->getBitsPerPixel() : 16;
    if (depth != 16 && depth != 32) return false;
    DropBlockAtlases();
    if (!setGeometry(kPatternSide, kPatternSide, depth)) return false;
    const float half = float(kPatternSide) / 2;
    bool ok = clear(1.0f, 0.0f, 1.0f);
    ok = clear(half, 0, half, half, 0.25f, 0.0f, 0.25f) && ok;
    ok = clear(0, half, half, half, 0.25f, 0.0f, 0.25f) && ok;
    if (!ok) return false;
    RemoveWatch();
    m_path.clear();
    m_missing = true;
    m_missingFileName = fileName;
    return true;
}

void CTileSet::DropBlockAtlases()
{
    const std::lock_guard<std::mutex> hold(m_atlasLock);
    for (auto& atlas : m_atlases) atlas.reset();
}

const CTileBlockAtlas* CTileSet::BlockAtlas(int32_t side, bool mirrorX, bool mirrorY) const
{
    if (side != 2 && side != 4) return nullptr;
    const std::lock_guard<std::mutex> hold(m_atlasLock);
    std::unique_ptr<CTileBlockAtlas>& atlas = m_atlases[(side == 4 ? 4 : 0) + int(mirrorX) + 2 * int(mirrorY)];
    // Another thread may be copying from the atlas: one that no longer matches is not made again
    // here, only dropped by the next load.
    if (!atlas) atlas = CTileBlockAtlas::Make(*this, side, mirrorX, mirrorY);
    return atlas && atlas->Matches(*this) ? atlas.get() : nullptr;
}

CStringBuf CTileSet::GetFileName() const
{
    if (IsMissing()) return CStringBuf(m_missingFileName.c_str());
    CStringBuf fileName;
    if (m_watchId == -1 || !m_watchList || !m_watchList->GetWatchedFileName(m_watchId, fileName)) return CStringBuf("");
    return fileName;
}

CStringBuf CTileSet::GetName() const
{
    CStringBuf name = GetFileName();
    int32_t dot = name.FindReverse(".", -1, 1);
    if (dot >= 0) name.SetLength(dot);
    return name;
}

bool CTileSet::IsBlockEmpty(int32_t x, int32_t y) const
{
    const sdm_cPicture picture = getPicture();
    if (picture.bitsPerPixel != 8 || !picture.pixels || !picture.palette) return true;
    for (int64_t row = y; row < int64_t(y) + 8; ++row) {
        if (row < 0 || row >= picture.height) continue;
        const uint8_t* pixels = picture.pixels + static_cast<size_t>(row) * picture.pitch;
        for (int64_t column = x; column < int64_t(x) + 8; ++column) {
            if (column < 0 || column >= picture.width) continue;
            const uint8_t value = pixels[column];
            // An index past the palette shows an unknown colour: not black.
            if (value >= picture.paletteCount || (picture.palette[value] & 0xFFFFFF) != 0) return false;
        }
    }
    return true;
}

void CTileSet::OnFileChanged(int32_t id)
{
    if (id != m_watchId || !m_watchList) return;
    CStringBuf fullPath;
    if (!m_watchList->GetFullPath(id, fullPath)) return;
    const std::string path = fullPath.TextOrEmpty();
    const std::string question = "File " + path + " has changed. Reload it ?";
    if (!GetMessageService().AskText(question.c_str(), kNotificationCaption)) return;

    CWaitCursor wait;
    if (!Load(path.c_str())) return;
    for (int32_t i = GetMapLayerCount() - 1; i >= 0; --i)
        if (CMapLayer* layer = GetMapLayer(i)) layer->MarkAllDirty();
    // Brushes show blocks of the tile sets too; their previews must not keep the old pixels.
    for (CMapBrush& brush : g_brushes) brush.MarkAllDirty();
}

void CTileSet::OnFileMissing(int32_t) {}
