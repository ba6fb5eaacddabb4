#pragma once
#include "workspace/chunk_file.h"
#include "workspace/kept_chunk.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMapPage;
class CMapLayer;
class CSpriteBank;
class CLayerSnapshot;
struct CMapCell;
class CTileMap;
class CMapField;

// A .qmws workspace: a chunk file of type 0xCBACB007, version 1, holding four sections, one chunk
// each, in this order: the watch list's search directories, the tile-set picture file names, the
// layers with their cells, and the maps with their fields and layer references. When the MetaSprites
// page holds anything, a fifth chunk follows them: the sprites section (CSpritesSection), with its
// own version, which readers that know only the four sections skip as they skip any other id.
//
// Values inside a section, all little-endian: int = signed 32 bits; string = the characters and one
// NUL; cells = 8 bytes per CMapCell, its two words as the cell holds them.
//
// Saving walks the map editor's registries and the sprite bank; loading rebuilds the content through
// the Maps page's own creation operations, so that trees and views follow, and then the sprite
// bank, whatever became of the map sections. Nothing of a load can be undone: the edit
// history is empty afterwards, and a loaded layer's cells are where undoing its first stroke leads
// back to. Chunks of ids this version does not read are kept (KeptChunks) for the document to write
// back on the next save. A file object serves one Save or one Load.
class CWorkspaceFile : public CChunkFile
{
public:
    static constexpr uint32_t kFileType = 0xCBACB007;
    static constexpr uint32_t kVersion = 1;

    enum SectionId : uint32_t {
        kDirectoriesSection = 0xF1730000,
        kTileSetsSection = 0x64AF0000,
        kLayersSection = 0x7A440000,
        kMapsSection = 0x3A850000,
        kSpritesSection = 0x5B7E0000,
    };

    // "ERROR : The workspace file is damaged" : <path> (<section>), shown when a section's data
    // ends early or its counts and sizes do not fit the section.
    static constexpr const char* kDamagedText = "ERROR : The workspace file is damaged";
    // "ERROR : The layer is too large" : <name> (<width> x <height> blocks; at most 8192 x 8192).
    static constexpr const char* kLayerTooLargeText = "ERROR : The layer is too large";

    // mapPage receives the loaded content (not owned; may be null, and then Save and Load fail). The
    // sprites are GetSpriteBank()'s.
    explicit CWorkspaceFile(CMapPage* mapPage);
    ~CWorkspaceFile() override;

    // Builds the four sections, then the kept chunks after them, and writes them to path through a
    // temporary file beside it, which replaces path only when everything was written. False when a
    // section cannot be built (the file is then untouched) or the write failed; GetErrorText() says why.
    bool Save(const char* path);
    // The first half of Save: every section built in memory from the models, ready for Write.
    // False when a section cannot be built; GetErrorText() says why.
    bool Build();
    // Build, except that the layers' cells are only made room for: the layers' lines are held
    // (as an undo snapshot holds them) for FillLayerLines to copy in later. Building is then a
    // matter of the lines' count, not their size, and FillLayerLines and Write read nothing of the
    // models, so they may run on another thread while the user goes on working. The held lines
    // must be let go on the thread that owns the models (ReleaseLayerLines, or the destructor).
    bool BuildKeepingLayerLines();
    void FillLayerLines();
    void ReleaseLayerLines();
    // Reads path and applies its sections in file order; chunks of other ids are kept, and said once
    // to be there. A section that fails stops the load; one with bytes left after its last item is
    // reported as damaged, and the load goes on. Whatever happened, the edit history is then reset.
    // True when the file was read and every section applied completely. A file that cannot be read
    // shows nothing (GetErrorText() says why); a section that fails shows its own message.
    bool Load(const char* path);

    // The chunks Load did not read, in file order; Save writes these after its sections.
    const std::vector<CKeptChunk>& KeptChunks() const { return m_keptChunks; }
    void SetKeptChunks(std::vector<CKeptChunk> chunks) { m_keptChunks = std::move(chunks); }

    // Appends to the current chunk; false on failure.
    bool WriteInt(int32_t value);
    bool WriteString(const char* text);
    bool WriteBytes(const void* bytes, uint32_t count);

    // Copy from the read cursor and advance it; false (cursor unchanged) when there is no cursor,
    // when fewer bytes remain in the chunk than needed, or when a string has no NUL before the end
    // of the chunk.
    bool ReadInt(int32_t* value);
    bool ReadString(std::string* text);
    bool ReadBytes(void* bytes, uint32_t count);
    // Bytes left between the read cursor and the end of the chunk being read.
    uint32_t ReadRemaining() const { return uint32_t(m_readEnd - m_readCursor); }
    // Puts the read cursor on chunk index (null cursor when there is no such chunk or it is empty).
    void BeginReading(uint32_t index);
    // Reads a count that claims at least minBytes per item; false when the section cannot hold it.
    bool ReadCount(int32_t* count, uint32_t minBytes);
    // Shows the damaged-section message for the section being read, saying what was wrong when
    // given (the message names the file and the section); the load counts as incomplete. False.
    bool Damaged(const std::string& what = std::string());
    // The file being loaded (for messages).
    const std::string& LoadPath() const { return m_path; }

private:
    bool BuildDirectories();
    bool BuildTileSets();
    bool BuildLayers();
    bool BuildMaps();
    bool BuildMap(CTileMap* map);
    bool BuildSprites();

    // The reader of a section id, or null for ids that are not sections.
    using Reader = bool (CWorkspaceFile::*)();
    static Reader FindReader(uint32_t id);
    bool ReadDirectories();
    bool ReadTileSets();
    bool ReadLayers();
    // False when the section cannot go on. A layer too large to edit is skipped, with a message.
    bool ReadLayer();
    bool ReadMaps();
    bool ReadMap();
    bool ReadField(CMapField* field);
    // The picture named fileName could not be found (path null) or imported from path: says so, then
    // lets the user pick replacements. When the user gives none, a missing tile set keeps the
    // picture's place and name, so that the cells showing it stay as they are. False only when not
    // even that could be made.
    bool ReplaceMissingPicture(const std::string& fileName, const char* path);
    bool BuildKeptChunks();
    void KeepChunk(uint32_t index);
    // Says once which kept chunks the file holds.
    void ReportKeptChunks() const;
    // Applies the sprites chunk at index, after the map sections.
    void ReadSprites(uint32_t index);

    // Copies width cells to the file's byte order at to.
    static void CopyCells(uint8_t* to, const CMapCell* cells, int32_t width);

    // A line of a layer waiting to be copied into the layers section.
    struct CDeferredLine
    {
        uint32_t offset;
        const CMapCell* cells;
        int32_t width;
    };

    CMapPage* m_mapPage;
    bool m_deferCells = false;
    int32_t m_layersChunk = -1;
    std::vector<std::unique_ptr<CLayerSnapshot>> m_snapshots;
    std::vector<CDeferredLine> m_deferredLines;
    const uint8_t* m_readCursor = nullptr;
    const uint8_t* m_readEnd = nullptr;
    std::string m_path;        // the file being loaded, for messages
    const char* m_section = ""; // the section being read, for messages
    std::vector<CKeptChunk> m_keptChunks;
    // False once something of the file was skipped or found damaged, though the load went on.
    bool m_complete = true;
};
