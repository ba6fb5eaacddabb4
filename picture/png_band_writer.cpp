#include "picture/png_band_writer.h"

#include "foundation/task_threads.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <isa-l/igzip_lib.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// ISA-L's igzip at its level 2 compresses the scanlines of tile and sprite art five to six times as
// fast as zlib's fastest level (map_render_bench's BM_Deflate*; the animation atlas), into about a
// tenth more bytes for maps and fewer for sprites; zlib stays for the checksums the format wants.
// The level works in a buffer of its own, one kept by each compression thread.
constexpr uint32_t kLevel = 2;
constexpr size_t kLevelBufferSize = ISAL_DEF_LVL2_DEFAULT;

void PutBigEndian(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out[i] = uint8_t(value >> (24 - 8 * i));
}

// Index of every raw value of a palette of at most 256: open addressing, the last hit remembered
// (tile art comes in runs of one colour).
class PaletteIndex
{
public:
    explicit PaletteIndex(const std::vector<uint32_t>& palette)
    {
        for (size_t i = 0; i < palette.size(); ++i) {
            uint32_t slot = Hash(palette[i]);
            while (m_used[slot]) slot = (slot + 1) % kSlots;
            m_used[slot] = true;
            m_keys[slot] = palette[i];
            m_values[slot] = uint8_t(i);
        }
    }

    // False when value is not in the palette.
    bool Find(uint32_t value, uint8_t* index)
    {
        if (value == m_lastKey && m_hasLast) {
            *index = m_lastValue;
            return true;
        }
        for (uint32_t slot = Hash(value); m_used[slot]; slot = (slot + 1) % kSlots) {
            if (m_keys[slot] != value) continue;
            m_hasLast = true;
            m_lastKey = value;
            *index = m_lastValue = m_values[slot];
            return true;
        }
        return false;
    }

private:
    static constexpr uint32_t kSlots = 1024;
    static uint32_t Hash(uint32_t value) { return (value * 2654435761u) >> 22; }

    uint32_t m_keys[kSlots] = {};
    uint8_t m_values[kSlots] = {};
    bool m_used[kSlots] = {};
    bool m_hasLast = false;
    uint32_t m_lastKey = 0;
    uint8_t m_lastValue = 0;
};

// The scanlines of rows of raw pixels: a filter byte (none) and the row as palette indices, or as
// red, green and blue bytes (and alpha, channels 4). False when a pixel is not in the palette.
bool Scanlines(const uint32_t* pixels, size_t pitch, uint32_t width, uint32_t rows, const uint32_t shifts[4],
               int channels, const std::vector<uint32_t>& palette, std::vector<uint8_t>* out)
{
    const size_t bytesPerPixel = palette.empty() ? size_t(channels) : 1;
    out->resize(rows * (1 + width * bytesPerPixel));
    uint8_t* o = out->data();
    PaletteIndex index(palette);
    // RGBA pixels whose channels already lie in memory as the PNG wants them (R, G, B, A) are rows
    // of the PNG as they are.
    const bool inByteOrder = std::endian::native == std::endian::little && channels == 4 && shifts[0] == 0 &&
                             shifts[1] == 8 && shifts[2] == 16 && shifts[3] == 24;
    for (uint32_t r = 0; r < rows; ++r) {
        const uint32_t* row = pixels + r * pitch;
        *o++ = 0;
        if (palette.empty() && inByteOrder) {
            std::memcpy(o, row, width * bytesPerPixel);
            o += width * bytesPerPixel;
            continue;
        }
        if (palette.empty()) {
            for (uint32_t x = 0; x < width; ++x)
                for (int c = 0; c < channels; ++c) *o++ = uint8_t(row[x] >> shifts[c]);
            continue;
        }
        for (uint32_t x = 0; x < width; ++x)
            if (!index.Find(row[x], o++)) return false;
    }
    return true;
}

// One band as a piece of the zlib stream: raw deflate, ended by a sync flush (or, for the last, by
// the final block), with the Adler-32 of its bytes for the stream's trailer.
CPngBandWriter::Piece Compress(CPngBandWriter::Piece piece, bool last)
{
    std::vector<uint8_t>& raw = piece.scanlines;
    piece.rawBytes = raw.size();
    piece.adler = isal_adler32(1, raw.data(), raw.size());
    if (raw.size() > UINT32_MAX / 2) {
        piece.error = "a band is too large to compress";
        return piece;
    }
    thread_local std::unique_ptr<uint8_t[]> levelBuffer;
    if (!levelBuffer) levelBuffer.reset(new (std::nothrow) uint8_t[kLevelBufferSize]);
    if (!levelBuffer) {
        piece.error = "not enough memory to compress";
        return piece;
    }
    // Room for the band as stored blocks with their headers, which igzip falls back to when
    // compressing would make it larger.
    piece.bytes.resize(raw.size() + (raw.size() / 0xFFFF + 1) * 5 + ISAL_DEF_MAX_HDR_SIZE + 64);
    isal_zstream z;
    isal_deflate_stateless_init(&z);
    z.level = kLevel;
    z.level_buf = levelBuffer.get();
    z.level_buf_size = uint32_t(kLevelBufferSize);
    z.end_of_stream = last;
    z.flush = last ? NO_FLUSH : FULL_FLUSH;
    z.next_in = raw.data();
    z.avail_in = uint32_t(raw.size());
    z.next_out = piece.bytes.data();
    z.avail_out = uint32_t(piece.bytes.size());
    if (isal_deflate_stateless(&z) != COMP_OK || z.avail_in != 0) {
        piece.error = "the compression failed";
        return piece;
    }
    piece.bytes.resize(z.total_out);
    return piece;
}

std::string ErrnoText() { return std::strerror(errno); }

} // namespace

CPngBandWriter::~CPngBandWriter() { Abort(); }

bool CPngBandWriter::Open(const std::string& path, uint32_t width, uint32_t height, uint32_t redMask,
                          uint32_t greenMask, uint32_t blueMask, const std::vector<uint32_t>& palette,
                          std::string* error)
{
    Abort();
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF || palette.size() > 256) {
        *error = "the picture cannot be a PNG";
        return false;
    }
    m_path = path;
    struct stat existing;
    if (stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        m_fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    } else {
        const size_t slash = path.rfind('/');
        m_tempPath = path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".XXXXXX";
        m_fd = mkstemp(m_tempPath.data());
        if (m_fd < 0) m_tempPath.clear();
        const mode_t mask = umask(0);
        umask(mask);
        if (m_fd >= 0) fchmod(m_fd, 0666 & ~mask);
    }
    if (m_fd < 0) {
        *error = ErrnoText();
        return false;
    }
    return Start(width, height, {redMask, greenMask, blueMask, 0}, palette, error);
}

bool CPngBandWriter::Open(std::string* png, uint32_t width, uint32_t height, uint32_t redMask, uint32_t greenMask,
                          uint32_t blueMask, uint32_t alphaMask, std::string* error)
{
    Abort();
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) {
        *error = "the picture cannot be a PNG";
        return false;
    }
    m_memory = png;
    m_memory->clear();
    return Start(width, height, {redMask, greenMask, blueMask, alphaMask}, {}, error);
}

// The header and the palette, once the file is open.
bool CPngBandWriter::Start(uint32_t width, uint32_t height, const uint32_t (&masks)[4],
                           const std::vector<uint32_t>& palette, std::string* error)
{
    m_width = width;
    m_height = height;
    m_rowsGiven = 0;
    m_adler = 1;
    m_headerWritten = false;
    m_palette = palette;
    m_alpha = masks[3] != 0;
    for (int c = 0; c < 4; ++c) m_shifts[c] = masks[c] ? uint32_t(__builtin_ctz(masks[c])) : 0;
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t header[13];
    PutBigEndian(header, width);
    PutBigEndian(header + 4, height);
    header[8] = 8;                       // bits per sample
    header[9] = !palette.empty() ? 3 : m_alpha ? 6 : 2; // indexed, RGBA or RGB
    header[10] = header[11] = header[12] = 0;
    std::vector<uint8_t> plte;
    for (uint32_t value : palette)
        for (int c = 0; c < 3; ++c) plte.push_back(uint8_t(value >> m_shifts[c]));
    const bool ok = WriteAll(kSignature, sizeof kSignature, error) && WriteChunk("IHDR", header, 13, nullptr, 0, error) &&
                    (plte.empty() || WriteChunk("PLTE", plte.data(), plte.size(), nullptr, 0, error));
    if (!ok) Abort();
    return ok;
}

bool CPngBandWriter::WriteRows(const uint32_t* pixels, size_t pitch, uint32_t rows, std::string* error)
{
    if ((m_fd < 0 && !m_memory) || rows > m_height - m_rowsGiven) {
        *error = "more rows than the picture has";
        return false;
    }
    Piece piece;
    if (!m_spare.empty()) {
        piece = std::move(m_spare.back());
        m_spare.pop_back();
    }
    if (!Scanlines(pixels, pitch, m_width, rows, m_shifts, m_alpha ? 4 : 3, m_palette, &piece.scanlines)) {
        *error = "a colour is missing from the palette";
        return false;
    }
    m_rowsGiven += rows;
    m_pieces.push_back(CTaskThreads::Shared().Run([piece = std::move(piece), last = m_rowsGiven == m_height]() mutable {
        return Compress(std::move(piece), last);
    }));
    // Bands waiting to be written are bounded: one a thread, and the one being drawn.
    while (m_pieces.size() > CTaskThreads::Shared().Count())
        if (!WriteOldestPiece(error)) return false;
    return true;
}

bool CPngBandWriter::WriteOldestPiece(std::string* error)
{
    Piece piece = m_pieces.front().get();
    m_pieces.pop_front();
    if (!piece.error.empty()) {
        *error = piece.error;
        return false;
    }
    m_adler = uint32_t(adler32_combine(m_adler, piece.adler, z_off_t(piece.rawBytes)));
    // The zlib stream's header (deflate, 32 KB window, no dictionary) goes before the first piece.
    static const uint8_t kZlibHeader[2] = {0x78, 0x5E};
    const bool first = !m_headerWritten;
    m_headerWritten = true;
    uint8_t trailer[4];
    PutBigEndian(trailer, m_adler);
    const bool last = m_pieces.empty() && m_rowsGiven == m_height;
    if (first) piece.bytes.insert(piece.bytes.begin(), kZlibHeader, kZlibHeader + 2);
    const bool ok = WriteChunk("IDAT", piece.bytes.data(), piece.bytes.size(), last ? trailer : nullptr, last ? 4 : 0, error);
    m_spare.push_back(std::move(piece));
    return ok;
}

bool CPngBandWriter::Finish(std::string* error)
{
    if ((m_fd < 0 && !m_memory) || m_rowsGiven != m_height) {
        *error = "the picture is not complete";
        Abort();
        return false;
    }
    bool ok = true;
    while (ok && !m_pieces.empty()) ok = WriteOldestPiece(error);
    ok = ok && WriteChunk("IEND", nullptr, 0, nullptr, 0, error);
    if (ok && m_memory) {
        m_memory = nullptr;
        return true;
    }
    if (ok && close(m_fd) != 0) {
        *error = ErrnoText();
        ok = false;
    }
    if (ok) m_fd = -1;
    if (ok && !m_tempPath.empty() && rename(m_tempPath.c_str(), m_path.c_str()) != 0) {
        *error = ErrnoText();
        ok = false;
    }
    if (!ok) {
        Abort();
        return false;
    }
    m_tempPath.clear();
    return true;
}

void CPngBandWriter::Abort()
{
    for (auto& piece : m_pieces) piece.wait();
    m_pieces.clear();
    m_spare.clear();
    if (m_memory) m_memory->clear();
    m_memory = nullptr;
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    if (!m_tempPath.empty()) unlink(m_tempPath.c_str());
    m_tempPath.clear();
}

bool CPngBandWriter::WriteChunk(const char* type, const uint8_t* data, size_t size, const uint8_t* tail,
                                size_t tailSize, std::string* error)
{
    if (size + tailSize > 0x7FFFFFFF) {
        *error = "a band is too large for a PNG chunk";
        return false;
    }
    uint8_t head[8];
    PutBigEndian(head, uint32_t(size + tailSize));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32_z(0, head + 4, 4);
    if (size) crc = crc32_z(crc, data, size);
    if (tailSize) crc = crc32_z(crc, tail, tailSize);
    uint8_t crcBytes[4];
    PutBigEndian(crcBytes, uint32_t(crc));
    return WriteAll(head, 8, error) && WriteAll(data, size, error) && WriteAll(tail, tailSize, error) &&
           WriteAll(crcBytes, 4, error);
}

bool CPngBandWriter::WriteAll(const void* data, size_t size, std::string* error)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (m_memory) {
        m_memory->append(reinterpret_cast<const char*>(bytes), size);
        return true;
    }
    while (size > 0) {
        const ssize_t written = write(m_fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            *error = written < 0 ? ErrnoText() : "nothing could be written";
            return false;
        }
        bytes += written;
        size -= size_t(written);
    }
    return true;
}
