/*
 * Builds the PNG in memory: the signature, then the header, palette, pixel and end chunks in the
 * order the format demands. The geometry is checked first because the helpers cast sizes to
 * unsigned types and rely on positive values. The pixels are deflated into a local string before
 * png is touched, so a false result leaves png as it was.
 */
#include "png_encoder.h"

#include <zlib.h>

#include <cstdint>

namespace {

constexpr int kPaletteSize = 256;

void AppendU32(std::string* out, uint32_t value)
{
    // PNG numbers have their highest byte first: 256 becomes 00 00 01 00.
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(char((value >> shift) & 0xFF));
}

// A chunk: length, type, data and the CRC of type and data.
void AppendChunk(std::string* out, const char (&type)[5], const std::string& data)
{
    AppendU32(out, uint32_t(data.size()));
    const size_t start = out->size();
    out->append(type, 4);
    out->append(data);
    // Taken only after both appends, since a growing string may move its buffer.
    const auto* bytes = reinterpret_cast<const Bytef*>(out->data() + start);
    AppendU32(out, uint32_t(crc32(crc32(0, nullptr, 0), bytes, uInt(out->size() - start))));
}

std::string Header(const QmPlugin::CQMTileSetInfo& tileSet)
{
    std::string data;
    AppendU32(&data, uint32_t(tileSet.width));
    AppendU32(&data, uint32_t(tileSet.height));
    // The length 5 is passed because the literal holds zero bytes, where a plain C string would
    // end.
    data += std::string("\x08\x03\x00\x00\x00", 5); // 8 bits, paletted, deflate, no filter set, no interlace
    return data;
}

std::string Palette(const QmPlugin::CQMTileSetInfo& tileSet)
{
    const int count = tileSet.palette ? (tileSet.paletteCount & 0xFFFF) : 0;
    // Colours past count stay zero, which is black, so every 8-bit index has an entry.
    std::string data(3 * kPaletteSize, '\0');
    // The lowest byte is written first, as red: 0x00332211 becomes 11 22 33.
    for (int k = 0; k < count && k < kPaletteSize; ++k)
        for (int channel = 0; channel < 3; ++channel)
            data[size_t(3 * k + channel)] = char((tileSet.palette[k] >> (8 * channel)) & 0xFF);
    return data;
}

// Every row behind a filter byte 0 (none), deflated.
bool ImageData(const QmPlugin::CQMTileSetInfo& tileSet, std::string* data)
{
    const size_t width = size_t(tileSet.width), height = size_t(tileSet.height);
    std::string rows;
    rows.reserve((width + 1) * height);
    for (size_t y = 0; y < height; ++y) {
        rows.push_back('\0');
        // Rows start pitch bytes apart but only width bytes are copied, so padding stays out of
        // the picture.
        rows.append(reinterpret_cast<const char*>(tileSet.pixels + y * size_t(tileSet.pitch)), width);
    }
    // size goes into compress2 as the room available and comes back as the length used, hence the
    // second resize.
    uLongf size = compressBound(uLong(rows.size()));
    data->resize(size);
    if (compress2(reinterpret_cast<Bytef*>(data->data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
                  uLong(rows.size()), Z_BEST_COMPRESSION) != Z_OK)
        return false;
    data->resize(size);
    return true;
}

bool UsableGeometry(const QmPlugin::CQMTileSetInfo& tileSet)
{
    // PNG rows are limited to 2^31 - 1 pixels; a picture that large is not a tile set anyway.
    return tileSet.pixels && tileSet.width > 0 && tileSet.height > 0 && tileSet.pitch >= tileSet.width &&
           tileSet.width <= (1 << 24) && tileSet.height <= (1 << 24);
}

} // namespace

bool EncodeTileSetPng(const QmPlugin::CQMTileSetInfo& tileSet, std::string* png)
{
    if (!UsableGeometry(tileSet)) return false;
    std::string data;
    if (!ImageData(tileSet, &data)) return false;
    png->assign("\x89PNG\r\n\x1a\n", 8);
    AppendChunk(png, "IHDR", Header(tileSet));
    AppendChunk(png, "PLTE", Palette(tileSet));
    AppendChunk(png, "IDAT", data);
    AppendChunk(png, "IEND", std::string());
    return true;
}
