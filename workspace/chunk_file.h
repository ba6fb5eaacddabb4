#pragma once
#include "foundation/owned_ptr_array.h"

#include <cstdint>
#include <string>

class CReplacementFile;

// Container file of tagged chunks. Layout, all numbers unsigned 32-bit little-endian, no padding:
//   magic 0x0CAFA007, file type, version, chunk count N, then N records of (id, size S, S bytes).
// The container is filled chunk by chunk and written in one go, or read in one go and then looked
// at chunk by chunk. Chunk ids need not be unique; chunks keep their order.
class CChunkFile
{
public:
    static constexpr uint32_t kMagic = 0x0CAFA007;
    // Also accepted by Read: the magic with its two middle bytes swapped (07 A0 FA 0C on disk), so
    // that files written with that byte order open as well. Write always uses kMagic.
    static constexpr uint32_t kSwappedMagic = 0x0CFAA007;
    static constexpr uint32_t kHeaderSize = 16;
    static constexpr uint32_t kRecordHeaderSize = 8;

    CChunkFile(uint32_t fileType, uint32_t version);
    virtual ~CChunkFile();
    CChunkFile(const CChunkFile&) = delete;
    CChunkFile& operator=(const CChunkFile&) = delete;

    uint32_t Magic() const { return m_magic; }
    uint32_t FileType() const { return m_fileType; }
    uint32_t Version() const { return m_version; }

    // Appends an empty chunk and makes it the current chunk; false when memory runs out.
    bool AddChunk(uint32_t id);
    // Appends bytes to the current chunk; false without a current chunk, for a null pointer, a
    // count of 0, a chunk that would pass 4 GB, or when memory runs out (the chunk is then unchanged).
    bool AppendToChunk(const void* bytes, uint32_t count);
    // Makes room for capacity bytes in the current chunk in one allocation, so that appends up to
    // that size never move it. False without a current chunk or when memory runs out.
    bool ReserveInChunk(uint32_t capacity);
    // Appends count bytes to the current chunk without writing them, and gives their offset in the
    // chunk: whoever asked fills them (through ChunkBuffer) before the file is written. False as
    // AppendToChunk.
    bool AppendRoom(uint32_t count, uint32_t* offset);
    // The current chunk's index, or -1 while there is none.
    int32_t CurrentChunk() const;
    // The chunk's bytes, to fill room appended by AppendRoom; null when index is not a chunk.
    uint8_t* ChunkBuffer(uint32_t index);

    uint32_t ChunkCount() const { return m_chunks.Count(); }
    // 0 / null / 0 when index is not below ChunkCount().
    uint32_t ChunkId(uint32_t index) const;
    const uint8_t* ChunkData(uint32_t index) const;
    uint32_t ChunkSize(uint32_t index) const;

    // Deletes every chunk; no chunk is current afterwards.
    void Clear();

    // Writes the whole container to path. The bytes go to a new file beside it that replaces path
    // only once everything is written, so a failed write leaves an existing file as it was. The new
    // file keeps the old one's mode (and owner and group where the process may set them); a file
    // the user may not write is not replaced, and the write fails as it would in place.
    bool Write(const char* path) const;
    // Reads a whole container from path, replacing the chunks held. Sizes in the file are checked
    // against the bytes the file still holds before anything is allocated for them. False for a
    // missing or short file, a wrong magic or sizes past the end; the chunks completed before
    // the failure are kept. Any file type and version are accepted and stored.
    bool Read(const char* path);

    // Why the last Write or Read failed, for the user: the system's text for the step that failed
    // ("No space left on device", "Permission denied") or one of the texts below. Empty after a
    // Write or Read that succeeded.
    const std::string& GetErrorText() const { return m_errorText; }
    static constexpr const char* kNotAWorkspaceText = "not a Quillmere workspace";
    static constexpr const char* kTruncatedText = "the file is truncated or damaged";
    static constexpr const char* kNoFileNameText = "no file name given";

    // Test seam: after bytesLeft more bytes, every Write (and every backup copy, which is written
    // the same way) fails as on a full disk (ENOSPC). A negative value switches the limit off.
    static void SimulateDiskFull(int64_t bytesLeft);

protected:
    // Lets a derived file report its own reasons (a section that cannot be built, for example).
    void SetErrorText(const std::string& text) const { m_errorText = text; }

private:
    class CChunk;

    // The header and every chunk record; false when a write failed (file.Error() says why).
    bool WriteContent(CReplacementFile& file) const;
    // Read without the path check and the clearing; sets the error text on failure.
    bool ReadChunks(const char* path);
    // Stores text as the error text; false.
    bool Fail(const char* text) const;

    uint32_t m_magic = kMagic;
    uint32_t m_version;
    uint32_t m_fileType;
    COwnedPtrArray<CChunk> m_chunks;
    CChunk* m_current = nullptr;
    mutable std::string m_errorText;
};
