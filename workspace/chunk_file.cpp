#include "workspace/chunk_file.h"

#include "foundation/file_closer.h"
#include "foundation/heap.h"
#include "workspace/replacement_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>

// One chunk: an id and a run of bytes. The buffer grows geometrically so that building a chunk
// from many small appends stays linear; only `size` bytes of it belong to the chunk.
class CChunkFile::CChunk
{
public:
    explicit CChunk(uint32_t id) : m_id(id) {}
    virtual ~CChunk() { QmFree(m_data); }
    CChunk(const CChunk&) = delete;
    CChunk& operator=(const CChunk&) = delete;

    uint32_t Id() const { return m_id; }
    uint32_t Size() const { return m_size; }
    const uint8_t* Data() const { return m_data; }

    bool Append(const void* bytes, uint32_t count)
    {
        uint32_t at = 0;
        if (!AppendRoom(count, &at)) return false;
        std::memcpy(m_data + at, bytes, count);
        return true;
    }

    // count more bytes, left as they are; at receives where they start.
    bool AppendRoom(uint32_t count, uint32_t* at)
    {
        if (count > UINT32_MAX - m_size) return false;
        uint32_t needed = m_size + count;
        if (needed > m_capacity && !Reserve(needed)) return false;
        *at = m_size;
        m_size = needed;
        return true;
    }

    // At least capacity bytes in one block, allocated at once.
    bool ReserveExactly(uint32_t capacity)
    {
        if (capacity <= m_capacity) return true;
        auto data = static_cast<uint8_t*>(QmRealloc(m_data, size_t(capacity)));
        if (!data) return false;
        m_data = data;
        m_capacity = capacity;
        return true;
    }

    // Room for exactly size bytes, to be filled through Fill(); the chunk's size stays 0 until then.
    bool Allocate(uint32_t size)
    {
        if (size == 0) return true;
        auto data = static_cast<uint8_t*>(QmAlloc(size));
        if (!data) return false;
        QmFree(m_data);
        m_data = data;
        m_capacity = size;
        return true;
    }
    uint8_t* Buffer() { return m_data; }
    void SetFilled(uint32_t size) { m_size = size; }

private:
    bool Reserve(uint32_t needed)
    {
        uint64_t capacity = m_capacity < 64 ? 64 : m_capacity;
        while (capacity < needed) capacity *= 2;
        if (capacity > UINT32_MAX) capacity = UINT32_MAX;
        auto data = static_cast<uint8_t*>(QmRealloc(m_data, size_t(capacity)));
        if (!data) {
            // The doubled buffer may be more than the heap can give; try the exact size.
            capacity = needed;
            data = static_cast<uint8_t*>(QmRealloc(m_data, size_t(capacity)));
            if (!data) return false;
        }
        m_data = data;
        m_capacity = uint32_t(capacity);
        return true;
    }

    uint32_t m_id;
    uint32_t m_size = 0;
    uint8_t* m_data = nullptr;
    uint32_t m_capacity = 0;
};

namespace {

void PutU32(uint8_t* out, uint32_t value)
{
    out[0] = uint8_t(value);
    out[1] = uint8_t(value >> 8);
    out[2] = uint8_t(value >> 16);
    out[3] = uint8_t(value >> 24);
}

uint32_t GetU32(const uint8_t* in)
{
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

bool ReadU32(FILE* file, uint32_t& value)
{
    uint8_t bytes[4];
    if (std::fread(bytes, 1, 4, file) != 4) return false;
    value = GetU32(bytes);
    return true;
}

// The system's reason when a read failed on an error, else fallback (the file simply ended).
const char* ReadFailure(FILE* file, const char* fallback)
{
    return std::ferror(file) ? std::strerror(errno ? errno : EIO) : fallback;
}

// Where the bytes for path really go: a symbolic link is followed so that the file it points to
// is replaced, not the link.
std::string ResolveTarget(const char* path)
{
    char resolved[PATH_MAX];
    struct stat info;
    if (lstat(path, &info) == 0 && S_ISLNK(info.st_mode) && realpath(path, resolved)) return resolved;
    return path;
}

} // namespace

CChunkFile::CChunkFile(uint32_t fileType, uint32_t version) : m_version(version), m_fileType(fileType)
{
}

CChunkFile::~CChunkFile() = default;

bool CChunkFile::AddChunk(uint32_t id)
{
    auto chunk = new (std::nothrow) CChunk(id);
    if (!chunk) return false;
    if (!m_chunks.Insert(chunk, 1)) {
        delete chunk;
        return false;
    }
    m_current = chunk;
    return true;
}

bool CChunkFile::AppendToChunk(const void* bytes, uint32_t count)
{
    if (!m_current || !bytes || count == 0) return false;
    return m_current->Append(bytes, count);
}

bool CChunkFile::ReserveInChunk(uint32_t capacity)
{
    return m_current && m_current->ReserveExactly(capacity);
}

bool CChunkFile::AppendRoom(uint32_t count, uint32_t* offset)
{
    if (!m_current || !offset || count == 0) return false;
    return m_current->AppendRoom(count, offset);
}

int32_t CChunkFile::CurrentChunk() const
{
    const uint32_t index = m_chunks.IndexOf(m_current);
    return m_current && index != COwnedPtrArray<CChunk>::kEnd ? int32_t(index) : -1;
}

uint8_t* CChunkFile::ChunkBuffer(uint32_t index)
{
    CChunk* chunk = m_chunks.Get(index);
    return chunk ? chunk->Buffer() : nullptr;
}

uint32_t CChunkFile::ChunkId(uint32_t index) const
{
    const CChunk* chunk = m_chunks.Get(index);
    return chunk ? chunk->Id() : 0;
}

const uint8_t* CChunkFile::ChunkData(uint32_t index) const
{
    const CChunk* chunk = m_chunks.Get(index);
    return chunk ? chunk->Data() : nullptr;
}

uint32_t CChunkFile::ChunkSize(uint32_t index) const
{
    const CChunk* chunk = m_chunks.Get(index);
    return chunk ? chunk->Size() : 0;
}

void CChunkFile::Clear()
{
    m_chunks.RemoveAll();
    m_current = nullptr;
}

void CChunkFile::SimulateDiskFull(int64_t bytesLeft)
{
    CReplacementFile::SimulateDiskFull(bytesLeft);
}

bool CChunkFile::Write(const char* path) const
{
    m_errorText.clear();
    if (!path || !*path) return Fail(kNoFileNameText);
    const std::string target = ResolveTarget(path);
    // Replacing a file needs only the directory's permission. A file the user may not write (read
    // only, or someone else's) must stay as it is, as it would for a write in place.
    if (const int error = CReplacementFile::InPlaceWriteError(target)) return Fail(std::strerror(error));
    CReplacementFile file;
    if (file.Create(target, target) && WriteContent(file) && file.Commit()) return true;
    return Fail(std::strerror(file.Error()));
}

bool CChunkFile::WriteContent(CReplacementFile& file) const
{
    uint8_t header[kHeaderSize];
    PutU32(header, m_magic);
    PutU32(header + 4, m_fileType);
    PutU32(header + 8, m_version);
    PutU32(header + 12, m_chunks.Count());
    if (!file.Write(header, kHeaderSize)) return false;
    for (uint32_t i = 0; i < m_chunks.Count(); ++i) {
        const CChunk* chunk = m_chunks.Get(i);
        uint8_t record[kRecordHeaderSize];
        PutU32(record, chunk->Id());
        PutU32(record + 4, chunk->Size());
        if (!file.Write(record, kRecordHeaderSize)) return false;
        if (chunk->Size() && !file.Write(chunk->Data(), chunk->Size())) return false;
    }
    return true;
}

bool CChunkFile::Read(const char* path)
{
    m_errorText.clear();
    if (!path) {
        m_errorText = kNoFileNameText;
        return false;
    }
    Clear();
    if (ReadChunks(path)) return true;
    if (m_errorText.empty()) m_errorText = kTruncatedText;
    return false;
}

bool CChunkFile::ReadChunks(const char* path)
{
    const CFilePtr stream(std::fopen(path, "rb"));
    FILE* file = stream.get();
    if (!file) return Fail(std::strerror(errno));
    struct stat info;
    if (fstat(fileno(file), &info) != 0) return Fail(std::strerror(errno));
    if (S_ISDIR(info.st_mode)) return Fail(std::strerror(EISDIR));
    if (!S_ISREG(info.st_mode)) return Fail(kNotAWorkspaceText);
    uint64_t remaining = uint64_t(info.st_size);

    uint32_t magic = 0, fileType = 0, version = 0, count = 0;
    if (!ReadU32(file, magic) || (magic != m_magic && magic != kSwappedMagic)) return Fail(ReadFailure(file, kNotAWorkspaceText));
    if (!ReadU32(file, fileType) || !ReadU32(file, version)) return Fail(ReadFailure(file, kTruncatedText));
    m_fileType = fileType;
    m_version = version;
    if (!ReadU32(file, count) || remaining < kHeaderSize) return Fail(ReadFailure(file, kTruncatedText));
    remaining -= kHeaderSize;
    // Every chunk takes at least its 8-byte record header.
    if (count > remaining / kRecordHeaderSize) return Fail(kTruncatedText);

    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0, size = 0;
        if (remaining < kRecordHeaderSize) return Fail(kTruncatedText);
        if (!ReadU32(file, id) || !ReadU32(file, size)) return Fail(ReadFailure(file, kTruncatedText));
        remaining -= kRecordHeaderSize;
        if (size > remaining) return Fail(kTruncatedText);
        if (!AddChunk(id) || !m_current->Allocate(size)) return Fail(std::strerror(ENOMEM));
        if (size && std::fread(m_current->Buffer(), 1, size, file) != size) return Fail(ReadFailure(file, kTruncatedText));
        m_current->SetFilled(size);
        remaining -= size;
    }
    return true;
}

bool CChunkFile::Fail(const char* text) const
{
    m_errorText = text;
    return false;
}
