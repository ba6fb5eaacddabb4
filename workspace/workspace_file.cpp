#include "workspace/workspace_file.h"

#include "foundation/file_watch_list.h"
#include "foundation/message_service.h"
#include "foundation/string_buf.h"
#include "foundation/string_table.h"
#include "history/workspace_history.h"
#include "mapeditor/map_field.h"
#include "mapeditor/layer_snapshot.h"
#include "mapeditor/map_layer.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_page.h"
#include "mapeditor/tile_map.h"
#include "mapeditor/tile_map_registry.h"
#include "mapeditor/tile_set_registry.h"
#include "spriteeditor/sprite_bank.h"
#include "workspace/sprites_section.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The smallest number of bytes one item of each kind takes in its section, used to refuse counts
// that the section cannot hold before anything is created for them.
constexpr uint32_t kMinStringBytes = 1;                        // the NUL alone
constexpr uint32_t kMinLayerBytes = kMinStringBytes + 4 + 4 + 8; // name, width, height, one cell
constexpr uint32_t kMinMapBytes = kMinStringBytes + 4 + 4 + 4;   // name, field count, active pair
constexpr uint32_t kMinFieldBytes = 4;                           // entry count
constexpr uint32_t kMinEntryBytes = 4 + 4 + 4 + kMinStringBytes; // visible, x, y, layer name
constexpr uint32_t kCellBytes = sizeof(CMapCell);

uint32_t ToLittleEndian(uint32_t value)
{
    if constexpr (std::endian::native == std::endian::little) return value;
    return (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
}

// Cells go to the file as their two words, little-endian; on a little-endian machine that is the
// cell's own memory.
void CellsToFile(CMapCell* cells, int32_t count)
{
    if constexpr (std::endian::native != std::endian::little) {
        for (int32_t i = 0; i < count; ++i) {
            cells[i].word0 = ToLittleEndian(cells[i].word0);
            cells[i].word1 = ToLittleEndian(cells[i].word1);
        }
    }
}

const char* SectionName(uint32_t id)
{
    switch (id) {
    case CWorkspaceFile::kDirectoriesSection: return "search directories";
    case CWorkspaceFile::kTileSetsSection: return "tile pictures";
    case CWorkspaceFile::kLayersSection: return "layers";
    case CWorkspaceFile::kMapsSection: return "maps";
    case CWorkspaceFile::kSpritesSection: return "sprites";
    default: return "";
    }
}

} // namespace

CWorkspaceFile::CWorkspaceFile(CMapPage* mapPage) : CChunkFile(kFileType, kVersion), m_mapPage(mapPage)
{
}

CWorkspaceFile::~CWorkspaceFile() = default;

// ---------------------------------------------------------------------------------------------
// Writing

bool CWorkspaceFile::WriteInt(int32_t value)
{
    uint32_t bytes = ToLittleEndian(static_cast<uint32_t>(value));
    return AppendToChunk(&bytes, 4);
}

bool CWorkspaceFile::WriteString(const char* text)
{
    if (!text) text = "";
    size_t length = std::strlen(text) + 1;
    return length <= UINT32_MAX && AppendToChunk(text, uint32_t(length));
}

bool CWorkspaceFile::WriteBytes(const void* bytes, uint32_t count)
{
    return AppendToChunk(bytes, count);
}

bool CWorkspaceFile::Save(const char* path)
{
    return Build() && Write(path);
}

bool CWorkspaceFile::Build()
{
    Clear();
    ReleaseLayerLines();
    if (!m_mapPage) {
        SetErrorText("the Maps page is missing");
        return false;
    }
    // Every section is built even when an earlier one failed; the file is written only when all were.
    bool built = BuildDirectories();
    built = BuildTileSets() && built;
    built = BuildLayers() && built;
    built = BuildMaps() && built;
    built = BuildSprites() && built;
    built = BuildKeptChunks() && built;
    if (!built) SetErrorText(std::strerror(ENOMEM));
    return built;
}

bool CWorkspaceFile::BuildDirectories()
{
    const CFileWatchList& watchList = GetFileWatchList();
    const int32_t count = watchList.GetSearchDirectoryCount();
    bool ok = AddChunk(kDirectoriesSection) && WriteInt(count);
    for (int32_t i = 0; ok && i < count; ++i) ok = WriteString(watchList.GetSearchDirectory(i)->Text());
    return ok;
}

bool CWorkspaceFile::BuildTileSets()
{
    const int32_t count = GetTileSetCount();
    bool ok = AddChunk(kTileSetsSection) && WriteInt(count);
    for (int32_t i = 0; ok && i < count; ++i) ok = WriteString(GetTileSet(i)->GetFileName().Text());
    return ok;
}

bool CWorkspaceFile::BuildLayers()
{
    const int32_t count = GetMapLayerCount();
    // The section's size is known before anything goes in: one block, allocated once.
    uint64_t size = 4;
    for (int32_t i = 0; i < count; ++i) {
        const CMapLayer* layer = GetMapLayer(i);
        size += std::strlen(layer->GetName()) + 1 + 8 + uint64_t(layer->GetWidth()) * layer->GetHeight() * kCellBytes;
    }
    bool ok = AddChunk(kLayersSection) && size <= UINT32_MAX && ReserveInChunk(uint32_t(size)) && WriteInt(count);
    m_layersChunk = CurrentChunk();
    for (int32_t i = 0; ok && i < count; ++i) {
        const CMapLayer* layer = GetMapLayer(i);
        ok = WriteString(layer->GetName()) && WriteInt(layer->GetWidth()) && WriteInt(layer->GetHeight());
        const CLayerSnapshot* snapshot = nullptr;
        if (ok && m_deferCells) {
            // The lines are held, not copied: the layer copies a line before it changes it.
            auto taken = std::make_unique<CLayerSnapshot>();
            ok = taken->Take(*layer);
            snapshot = taken.get();
            m_snapshots.push_back(std::move(taken));
        }
        for (int32_t line = 0; ok && line < layer->GetHeight(); ++line) {
            uint32_t at = 0;
            ok = AppendRoom(uint32_t(layer->GetWidth()) * kCellBytes, &at);
            if (!ok) break;
            if (snapshot) {
                m_deferredLines.push_back(CDeferredLine{at, snapshot->GetLine(line), layer->GetWidth()});
            } else {
                CopyCells(ChunkBuffer(uint32_t(m_layersChunk)) + at, layer->GetLine(line), layer->GetWidth());
            }
        }
    }
    return ok;
}

void CWorkspaceFile::CopyCells(uint8_t* to, const CMapCell* cells, int32_t width)
{
    std::memcpy(to, cells, size_t(width) * kCellBytes);
    CellsToFile(reinterpret_cast<CMapCell*>(to), width);
}

bool CWorkspaceFile::BuildKeepingLayerLines()
{
    m_deferCells = true;
    const bool built = Build();
    m_deferCells = false;
    return built;
}

void CWorkspaceFile::FillLayerLines()
{
    uint8_t* section = m_layersChunk >= 0 ? ChunkBuffer(uint32_t(m_layersChunk)) : nullptr;
    for (const CDeferredLine& line : m_deferredLines)
        if (section) CopyCells(section + line.offset, line.cells, line.width);
    m_deferredLines.clear();
}

void CWorkspaceFile::ReleaseLayerLines()
{
    m_deferredLines.clear();
    m_snapshots.clear();
}

bool CWorkspaceFile::BuildMaps()
{
    const int32_t count = GetTileMapCount();
    bool ok = AddChunk(kMapsSection) && WriteInt(count);
    for (int32_t i = 0; ok && i < count; ++i) ok = BuildMap(GetTileMap(i));
    return ok;
}

bool CWorkspaceFile::BuildMap(CTileMap* map)
{
    // Asking for the active pair also makes its layer the active layer, as everywhere else.
    int32_t activeField = -1, activeEntry = -1;
    map->GetActiveEntry(activeField, activeEntry);
    const int32_t fieldCount = map->GetFieldCount();
    bool ok = WriteString(map->GetName()) && WriteInt(fieldCount) && WriteInt(activeField) && WriteInt(activeEntry);
    for (int32_t f = 0; ok && f < fieldCount; ++f) {
        const CMapField* field = map->GetField(f);
        const int32_t entryCount = field->GetEntryCount();
        ok = WriteInt(entryCount);
        for (int32_t e = 0; ok && e < entryCount; ++e) {
            const CMapFieldEntry* entry = field->GetEntry(e);
            ok = WriteInt(entry->visible ? 1 : 0) && WriteInt(entry->x) && WriteInt(entry->y) &&
                 WriteString(entry->GetLayerName());
        }
    }
    return ok;
}

bool CWorkspaceFile::BuildSprites()
{
    // A workspace without sprite work stays byte for byte what the four sections make of it.
    const CSpriteBank& bank = GetSpriteBank();
    return bank.IsEmpty() || (AddChunk(kSpritesSection) && CSpritesSection(*this, GetSpriteBank()).Build());
}

bool CWorkspaceFile::BuildKeptChunks()
{
    bool ok = true;
    for (const CKeptChunk& chunk : m_keptChunks) {
        ok = AddChunk(chunk.id) && ok;
        // An empty chunk has nothing to append (and appending nothing is refused).
        if (!chunk.bytes.empty()) ok = WriteBytes(chunk.bytes.data(), uint32_t(chunk.bytes.size())) && ok;
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Reading

void CWorkspaceFile::BeginReading(uint32_t index)
{
    m_readCursor = ChunkData(index);
    m_readEnd = m_readCursor ? m_readCursor + ChunkSize(index) : nullptr;
    m_section = SectionName(ChunkId(index));
}

bool CWorkspaceFile::ReadBytes(void* bytes, uint32_t count)
{
    if (!m_readCursor || count > ReadRemaining()) return false;
    if (count) std::memcpy(bytes, m_readCursor, count);
    m_readCursor += count;
    return true;
}

bool CWorkspaceFile::ReadInt(int32_t* value)
{
    uint32_t bytes = 0;
    if (!ReadBytes(&bytes, 4)) return false;
    *value = static_cast<int32_t>(ToLittleEndian(bytes));
    return true;
}

bool CWorkspaceFile::ReadString(std::string* text)
{
    if (!m_readCursor) return false;
    auto end = static_cast<const uint8_t*>(std::memchr(m_readCursor, 0, ReadRemaining()));
    if (!end) return false;
    text->assign(reinterpret_cast<const char*>(m_readCursor), size_t(end - m_readCursor));
    m_readCursor = end + 1;
    return true;
}

bool CWorkspaceFile::ReadCount(int32_t* count, uint32_t minBytes)
{
    return ReadInt(count) && *count >= 0 && uint32_t(*count) <= ReadRemaining() / minBytes;
}

bool CWorkspaceFile::Damaged(const std::string& what)
{
    m_complete = false;
    std::string subject = m_path + " (" + m_section + (what.empty() ? "" : ": " + what) + ")";
    GetMessageService().ShowText(FormatSubjectMessage(kDamagedText, subject.c_str(), SubjectLayout::Inline).c_str());
    SetErrorText(std::string("the ") + m_section + " section is damaged");
    return false;
}

CWorkspaceFile::Reader CWorkspaceFile::FindReader(uint32_t id)
{
    switch (id) {
    case kDirectoriesSection: return &CWorkspaceFile::ReadDirectories;
    case kTileSetsSection: return &CWorkspaceFile::ReadTileSets;
    case kLayersSection: return &CWorkspaceFile::ReadLayers;
    case kMapsSection: return &CWorkspaceFile::ReadMaps;
    default: return nullptr;
    }
}

bool CWorkspaceFile::Load(const char* path)
{
    m_path = path ? path : "";
    m_keptChunks.clear();
    GetWorkspaceHistory().Reset();
    const bool read = m_mapPage != nullptr && Read(path);
    if (!m_mapPage) SetErrorText("the Maps page is missing");
    // Sections apply in file order, whatever that order is; the first that fails ends the load.
    // Chunks this version does not read are kept whatever happens, so nothing of them is lost.
    bool applying = read; // no section has failed
    m_complete = read;
    // The sprites are rebuilt after the maps, whatever became of them; a second sprites chunk is
    // kept as it is, like any chunk this version does not read.
    uint32_t sprites = UINT32_MAX;
    for (uint32_t i = 0; read && i < ChunkCount(); ++i) {
        if (ChunkId(i) == kSpritesSection && sprites == UINT32_MAX) {
            sprites = i;
            continue;
        }
        Reader reader = FindReader(ChunkId(i));
        if (!reader) {
            KeepChunk(i);
            continue;
        }
        if (!applying) continue;
        BeginReading(i);
        applying = (this->*reader)();
        // Bytes after the last item are items the counts do not tell of: what was read stays, but
        // the file is not what it claims to be.
        if (applying && ReadRemaining() != 0) m_complete = Damaged();
    }
    if (sprites != UINT32_MAX) ReadSprites(sprites);
    m_readCursor = m_readEnd = nullptr;
    ReportKeptChunks();
    // Creating the layers went through the history; none of a load is an edit to undo.
    GetWorkspaceHistory().Reset();
    return applying && m_complete;
}

void CWorkspaceFile::ReadSprites(uint32_t index)
{
    BeginReading(index);
    // A sprites section that fails part way keeps what it built; the maps are not touched by it.
    CSpritesSection(*this, GetSpriteBank()).Read();
}

void CWorkspaceFile::KeepChunk(uint32_t index)
{
    const uint8_t* data = ChunkData(index);
    m_keptChunks.push_back(CKeptChunk{ChunkId(index), std::vector<uint8_t>(data, data + ChunkSize(index))});
}

void CWorkspaceFile::ReportKeptChunks() const
{
    if (m_keptChunks.empty()) return;
    std::string ids;
    for (const CKeptChunk& chunk : m_keptChunks) {
        char id[16];
        std::snprintf(id, sizeof id, "%s0x%08X", ids.empty() ? "" : ", ", chunk.id);
        ids += id;
    }
    GetMessageService().ShowText(("WARNING : The workspace " + m_path +
                                  " holds sections that this version of Quillmere does not read (" + ids +
                                  "). They are kept and written back unchanged when the workspace is saved.")
                                     .c_str());
}

bool CWorkspaceFile::ReadDirectories()
{
    CFileWatchList& watchList = GetFileWatchList();
    int32_t count = 0;
    if (!ReadCount(&count, kMinStringBytes)) return Damaged();
    for (int32_t i = 0; i < count; ++i) {
        std::string text;
        if (!ReadString(&text)) return Damaged();
        // A directory the list already has is not added again, so that opening and saving a
        // workspace does not store one more copy of its own directory each time.
        CStringBuf directory(text.c_str());
        if (watchList.FindSearchDirectory(directory) != -1) continue;
        if (!watchList.AddSearchDirectory(directory)) {
            GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
            return false;
        }
    }
    return true;
}

bool CWorkspaceFile::ReadTileSets()
{
    int32_t count = 0;
    if (!ReadCount(&count, kMinStringBytes)) return Damaged();
    for (int32_t i = 0; i < count; ++i) {
        std::string fileName;
        if (!ReadString(&fileName)) return Damaged();
        CStringBuf fullPath;
        if (!GetFileWatchList().FindFile(fileName.c_str(), fullPath)) {
            if (!ReplaceMissingPicture(fileName, nullptr)) return false;
        } else if (!m_mapPage->ImportTiles(fullPath.Text())) {
            if (!ReplaceMissingPicture(fileName, fullPath.Text())) return false;
        }
    }
    return true;
}

bool CWorkspaceFile::ReplaceMissingPicture(const std::string& fileName, const char* path)
{
    GetMessageService().ShowFormatted(IDS_FILE_MISSING, path ? path : fileName.c_str());
    if (m_mapPage->ImportTiles(nullptr)) return true;
    // The picture keeps its place among the tile sets: the cells of every layer name tile sets by
    // their place, and the rest of the workspace must load and save as it was.
    if (!m_mapPage->KeepMissingTiles(fileName.c_str())) return false;
    GetMessageService().ShowText(("WARNING : The tile picture " + fileName +
                                  " is missing. The cells that show it are kept, drawn with a missing-tile "
                                  "pattern, and the workspace still names it when it is saved.")
                                     .c_str());
    return true;
}

bool CWorkspaceFile::ReadLayers()
{
    int32_t count = 0;
    if (!ReadCount(&count, kMinLayerBytes)) return Damaged();
    for (int32_t i = 0; i < count; ++i)
        if (!ReadLayer()) return false;
    return true;
}

bool CWorkspaceFile::ReadLayer()
{
    std::string name;
    int32_t width = 0, height = 0;
    if (!ReadString(&name) || !ReadInt(&width) || !ReadInt(&height)) return Damaged();
    // The cells must be in the section before a layer of that size is made.
    if (width < 1 || height < 1 || uint64_t(width) * uint64_t(height) * kCellBytes > ReadRemaining())
        return Damaged();
    if (width > CMapLayer::kMaxSide || height > CMapLayer::kMaxSide) {
        // Too large to edit here; the layers after it still load.
        const std::string subject = name + " (" + std::to_string(width) + " x " + std::to_string(height) +
                                    " blocks; at most " + std::to_string(CMapLayer::kMaxSide) + " x " +
                                    std::to_string(CMapLayer::kMaxSide) + ")";
        GetMessageService().ShowText(
            FormatSubjectMessage(kLayerTooLargeText, subject.c_str(), SubjectLayout::Inline).c_str());
        m_readCursor += size_t(width) * size_t(height) * kCellBytes;
        m_complete = false;
        return true;
    }
    CMapLayer* layer = m_mapPage->CreateNewLayer(name, LayerSize{width, height});
    if (!layer) {
        GetMessageService().ShowFormatted(IDS_CANT_CREATE_LAYER, name.c_str());
        return false;
    }
    if (layer->GetWidth() != width || layer->GetHeight() != height) return false;
    for (int32_t line = 0; line < height; ++line) {
        CMapCell* cells = layer->GetLine(line);
        if (!ReadBytes(cells, uint32_t(width) * kCellBytes)) return Damaged();
        CellsToFile(cells, width); // the same swap turns file order back into the machine's
    }
    layer->MarkAllDirty();
    return true;
}

bool CWorkspaceFile::ReadMaps()
{
    int32_t count = 0;
    if (!ReadCount(&count, kMinMapBytes)) return Damaged();
    for (int32_t i = 0; i < count; ++i)
        if (!ReadMap()) return false;
    return true;
}

bool CWorkspaceFile::ReadMap()
{
    std::string name;
    int32_t fieldCount = 0, activeField = 0, activeEntry = 0;
    if (!ReadString(&name) || !ReadCount(&fieldCount, kMinFieldBytes) || !ReadInt(&activeField) ||
        !ReadInt(&activeEntry))
        return Damaged();
    CTileMap* map = m_mapPage->CreateNewMap(name);
    if (!map) {
        GetMessageService().ShowFormatted(IDS_CANT_CREATE_MAP, name.c_str());
        return false;
    }
    for (int32_t f = 0; f < fieldCount; ++f) {
        CMapField* field = map->GetField(f);
        if (!field) {
            field = new (std::nothrow) CMapField;
            if (!field || !map->AppendField(field, true, -1)) {
                delete field;
                GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
                return false;
            }
        }
        if (!ReadField(field)) return false;
    }
    map->SetActiveEntry(activeField, activeEntry);
    return true;
}

bool CWorkspaceFile::ReadField(CMapField* field)
{
    int32_t count = 0;
    if (!ReadCount(&count, kMinEntryBytes)) return Damaged();
    for (int32_t e = 0; e < count; ++e) {
        int32_t visible = 0, x = 0, y = 0;
        std::string layerName;
        if (!ReadInt(&visible) || !ReadInt(&x) || !ReadInt(&y) || !ReadString(&layerName)) return Damaged();
        // A name that is not a layer stays in the field; it is skipped when drawing.
        if (field->AddEntry(visible != 0, x, y, layerName.c_str(), -1) == -1) return false;
    }
    return true;
}
