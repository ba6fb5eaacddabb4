#include "animexport/png_rgba_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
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
    std::string bytes;
    uLong adler = 1;
    size_t rawBytes = 0;
    bool ok = false;
};

Piece DeflateBand(const CFrameImage& picture, int32_t firstRow, int32_t rows, bool last)
{
    Piece piece;
    const size_t rowBytes = size_t(picture.Width()) * 4;
    std::string raw(size_t(rows) * (rowBytes + 1), '\0');
    for (int32_t y = 0; y < rows; ++y)
        std::memcpy(&raw[size_t(y) * (rowBytes + 1) + 1], picture.Row(firstRow + y), rowBytes);
    piece.rawBytes = raw.size();
    piece.adler = adler32(1, reinterpret_cast<const Bytef*>(raw.data()), uInt(raw.size()));
    z_stream stream{};
    // Sprite frames are flat areas, hard edges and transparent margins: the fastest level finds
    // their repeats nearly as well as the thorough ones.
    if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return piece;
    piece.bytes.resize(deflateBound(&stream, uLong(raw.size())) + 16);
    stream.next_in = reinterpret_cast<Bytef*>(raw.data());
    stream.avail_in = uInt(raw.size());
    stream.next_out = reinterpret_cast<Bytef*>(piece.bytes.data());
    stream.avail_out = uInt(piece.bytes.size());
    const int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    piece.ok = last ? result == Z_STREAM_END : result == Z_OK && stream.avail_in == 0;
    piece.bytes.resize(stream.total_out);
    deflateEnd(&stream);
    return piece;
}

} // namespace

bool CPngRgbaEncoder::Encode(const CFrameImage& picture, std::string* png, std::string* error)
{
    png->clear();
    const uint64_t rawBytes = (uint64_t(picture.Width()) * 4 + 1) * uint64_t(picture.Height());
    if (picture.Width() < 1 || picture.Height() < 1 || rawBytes > 0x7FFFFFFFu) {
        *error = "a picture of " + std::to_string(picture.Width()) + " x " + std::to_string(picture.Height()) +
                 " pixels cannot be a PNG here";
        return false;
    }
    // The bands are deflated at once, one a core: this thread takes the last.
    const int32_t bands = std::clamp<int32_t>(picture.Height() / kMinBandRows, 1,
                                              int32_t(std::max(1u, std::thread::hardware_concurrency())));
    const auto rowOf = [&](int32_t band) { return int32_t(int64_t(picture.Height()) * band / bands); };
    std::vector<std::future<Piece>> others;
    for (int32_t b = 0; b + 1 < bands; ++b)
        others.push_back(std::async(std::launch::async, DeflateBand, std::cref(picture), rowOf(b), rowOf(b + 1) - rowOf(b), false));
    const Piece last = DeflateBand(picture, rowOf(bands - 1), picture.Height() - rowOf(bands - 1), true);
    std::string zlib("\x78\x01", 2); // deflate, 32 KiB window, fastest level
    uLong adler = 1;
    bool ok = true;
    const auto join = [&](const Piece& piece) {
        ok = ok && piece.ok;
        zlib += piece.bytes;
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
    const uint32_t w = uint32_t(picture.Width()), h = uint32_t(picture.Height());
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
