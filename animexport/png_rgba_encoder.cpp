#include "animexport/png_rgba_encoder.h"

#include <libdeflate.h>

#include <cstring>
#include <memory>

namespace {

struct CompressorDeleter
{
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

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
    out->append(static_cast<const char*>(data), size);
    PutBigEndian(out, libdeflate_crc32(0, out->data() + typeAt, size + 4));
}

} // namespace

bool CPngRgbaEncoder::Encode(const CFrameImage& picture, std::string* png, std::string* error)
{
    png->clear();
    const size_t rowBytes = size_t(picture.Width()) * 4;
    const size_t rawBytes = (rowBytes + 1) * size_t(picture.Height());
    if (picture.Width() < 1 || picture.Height() < 1 || rawBytes > 0x7FFFFFFFu) {
        *error = "a picture of " + std::to_string(picture.Width()) + " x " + std::to_string(picture.Height()) +
                 " pixels cannot be a PNG here";
        return false;
    }
    // Every byte of both buffers is written before it is read: no time goes into clearing them.
    const std::unique_ptr<uint8_t[]> raw(new uint8_t[rawBytes]);
    for (int32_t y = 0; y < picture.Height(); ++y) {
        uint8_t* line = raw.get() + size_t(y) * (rowBytes + 1);
        line[0] = 0; // filter: none
        std::memcpy(line + 1, picture.Row(y), rowBytes);
    }
    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(libdeflate_alloc_compressor(1));
    const size_t bound = compressor ? libdeflate_zlib_compress_bound(compressor.get(), rawBytes) : 0;
    const std::unique_ptr<uint8_t[]> compressed(new uint8_t[bound ? bound : 1]);
    const size_t size =
        compressor ? libdeflate_zlib_compress(compressor.get(), raw.get(), rawBytes, compressed.get(), bound) : 0;
    if (size == 0) {
        *error = "the PNG's pixels could not be compressed";
        return false;
    }
    static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    const uint32_t w = uint32_t(picture.Width()), h = uint32_t(picture.Height());
    const uint8_t header[13] = {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w),
                                uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h),
                                8,  // bits per channel
                                6,  // colour type: RGBA
                                0, 0, 0}; // deflate, adaptive filtering, no interlace
    png->reserve(sizeof kSignature + 3 * 12 + sizeof header + size);
    png->append(kSignature, sizeof kSignature);
    PutChunk(png, "IHDR", header, sizeof header);
    PutChunk(png, "IDAT", compressed.get(), size);
    PutChunk(png, "IEND", nullptr, 0);
    return true;
}
