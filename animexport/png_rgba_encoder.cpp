#include "animexport/png_rgba_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Scanlines a band holds at least: fewer would cost more in lost matches than they win.
constexpr int32_t kMinBandRows = 32;

void PutBigEndian(std::string* out, uint32_t value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out->append(bytes, 4);
}

// Length, type, data and the CRC of type and data.
void PutChunk(std::string* out, const char* type, const void* data, size_t size)
{
    PutBigEndian(out, uint32_t(size));
    const size_t typeAt = out->size();
    out->append(type, 4);
    if (size) out->append(static_cast<const char*>(data), size);
    PutBigEndian(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(out->data() + typeAt), uInt(size + 4))));
}

// One band of scanlines (each a filter byte of 0 and the row as it is), deflated as a piece of the
// one stream: every piece but the last ends on a byte boundary with an empty stored block (as
// zlib's sync flush leaves it), so the pieces put one after the other are one deflate stream.
struct Piece
{
    std::unique_ptr<Bytef[]> bytes;
    size_t size = 0;
    uLong adler = 1;
    size_t rawBytes = 0;
    bool ok = false;
};

Piece DeflateBand(int32_t width, const CPngRgbaEncoder::RowSource& rows, int32_t firstRow, int32_t rowCount, bool last)
{
    Piece piece;
    const size_t lineBytes = size_t(width) * 4 + 1;
    std::vector<uint32_t> line(size_t(width) + 1);
    // The filter byte goes right before the row, which stays aligned for the row source.
    Bytef* scanline = reinterpret_cast<Bytef*>(line.data() + 1) - 1;
    *scanline = 0;
    piece.rawBytes = lineBytes * size_t(rowCount);
    z_stream stream{};
    // Sprite frames are flat areas, hard edges and transparent margins: the fastest level finds
    // their repeats nearly as well as the thorough ones.
    if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return piece;
    // Room for the worst case; only what is written of it is ever touched.
    const size_t room = deflateBound(&stream, uLong(piece.rawBytes)) + 16;
    piece.bytes.reset(new Bytef[room]);
    stream.next_out = piece.bytes.get();
    stream.avail_out = uInt(room);
    bool ok = true;
    for (int32_t y = 0; y < rowCount && ok; ++y) {
        rows(firstRow + y, line.data() + 1);
        piece.adler = adler32(piece.adler, scanline, uInt(lineBytes));
        stream.next_in = scanline;
        stream.avail_in = uInt(lineBytes);
        ok = deflate(&stream, Z_NO_FLUSH) == Z_OK && stream.avail_in == 0;
    }
    const int result = ok ? deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH) : Z_STREAM_ERROR;
    piece.ok = last ? result == Z_STREAM_END : result == Z_OK;
    piece.size = stream.total_out;
    deflateEnd(&stream);
    return piece;
}

} // namespace

bool CPngRgbaEncoder::Encode(int32_t width, int32_t height, const RowSource& rows, std::string* png,
                             std::string* error)
{
    png->clear();
    const uint64_t rawBytes = (uint64_t(width) * 4 + 1) * uint64_t(height);
    if (width < 1 || height < 1 || rawBytes > 0x7FFFFFFFu) {
        *error = "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels cannot be a PNG here";
        return false;
    }
    // The bands are deflated at once, one a core: this thread takes the last.
    const int32_t bands =
        std::clamp<int32_t>(height / kMinBandRows, 1, int32_t(std::max(1u, std::thread::hardware_concurrency())));
    const auto rowOf = [&](int32_t band) { return int32_t(int64_t(height) * band / bands); };
    std::vector<std::future<Piece>> others;
    for (int32_t b = 0; b + 1 < bands; ++b)
        others.push_back(std::async(std::launch::async, DeflateBand, width, std::cref(rows), rowOf(b),
                                    rowOf(b + 1) - rowOf(b), false));
    const Piece last = DeflateBand(width, rows, rowOf(bands - 1), height - rowOf(bands - 1), true);
    std::string zlib("\x78\x01", 2); // deflate, 32 KiB window, fastest level
    uLong adler = 1;
    bool ok = true;
    const auto join = [&](const Piece& piece) {
        ok = ok && piece.ok;
        if (piece.bytes) zlib.append(reinterpret_cast<const char*>(piece.bytes.get()), piece.size);
        adler = adler32_combine(adler, piece.adler, z_off_t(piece.rawBytes));
    };
    for (std::future<Piece>& band : others) join(band.get());
    join(last);
    if (!ok) {
        *error = "the PNG's pixels could not be compressed";
        return false;
    }
    PutBigEndian(&zlib, uint32_t(adler));

    static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    const uint32_t w = uint32_t(width), h = uint32_t(height);
    const uint8_t header[13] = {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w),
                                uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h),
                                8,  // bits per channel
                                6,  // colour type: RGBA
                                0, 0, 0}; // deflate, adaptive filtering, no interlace
    png->reserve(sizeof kSignature + 3 * 12 + sizeof header + zlib.size());
    png->append(kSignature, sizeof kSignature);
    PutChunk(png, "IHDR", header, sizeof header);
    PutChunk(png, "IDAT", zlib.data(), zlib.size());
    PutChunk(png, "IEND", nullptr, 0);
    return true;
}
