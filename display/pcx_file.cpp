#include "display/pcx_file.h"

#include "display/picture.h"
#include "foundation/file_closer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <sys/stat.h>

namespace {
constexpr std::size_t kHeaderBytes = 128;
constexpr std::size_t kPaletteBytes = 768;
constexpr std::uint8_t kManufacturer = 10;
constexpr std::uint8_t kPaletteMarker = 12;
constexpr std::uint64_t kLongestRun = 63;

// The most bytes that n bytes of image data can decode to: a run gives at most 63 for its two
// bytes. Unencoded data gives one byte per byte, but is held to the same bound, so that a file cut
// short is still padded with zeros unless it is far too short to be a picture at all.
std::uint64_t MostDecodedBytes(std::size_t n) { return (static_cast<std::uint64_t>(n) + 1) / 2 * kLongestRun; }

// Run-length decoding into out (size bytes): output past the end is dropped, bytes never reached
// stay zero. False when a run's value byte lies past the end of the data.
bool DecodeRunLength(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t size)
{
    const std::uint8_t* const inEnd = in + n;
    std::size_t written = 0;
    while (in < inEnd) {
        const std::uint8_t c = *in++;
        if (c < 0xC0) {
            if (written < size) out[written++] = c;
            continue;
        }
        if (in == inEnd) return false;
        const std::uint8_t value = *in++;
        std::size_t run = c - 0xC0u;
        if (run > size - written) run = size - written;
        std::memset(out + written, value, run);
        written += run;
    }
    return true;
}
} // namespace

sdm_cPcxFile::~sdm_cPcxFile() { std::free(m_path); }

int sdm_cPcxFile::read(const char* path)
{
    struct stat info;
    if (!path || ::stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return kMissing;
    CFilePtr file(std::fopen(path, "rb"));
    if (!file) return kMissing;
    std::free(m_path);
    m_path = strdup(path);
    // Run-length data takes at most two bytes per decoded byte: a larger file is no picture.
    if (static_cast<std::uint64_t>(info.st_size) > 2 * static_cast<std::uint64_t>(sdm_cPicture::kMaxBytes) + 1024)
        return kBadSize;
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(info.st_size));
    } catch (const std::bad_alloc&) {
        return kBadSize;
    }
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
    return decode(bytes.data(), got);
}

int sdm_cPcxFile::decode(const std::uint8_t* bytes, std::size_t size)
{
    m_fileSize = size;
    m_data.clear();
    if (size < kHeaderBytes || bytes[0] != kManufacturer) return kBadHeader;
    std::memcpy(m_header, bytes, kHeaderBytes);
    if (getVersion() <= 4 || getBitsPerPixel() < 8) return kUnsupported;

    const std::uint8_t* data = bytes + kHeaderBytes;
    std::size_t dataBytes = size - kHeaderBytes;
    if (getBitsPerPixel() == 8 && getPlanes() == 1) {
        // The palette block closes the file: marker byte 12, then 256 red-green-blue triples.
        if (size < kHeaderBytes + kPaletteBytes + 1 || bytes[size - kPaletteBytes - 1] != kPaletteMarker)
            return kNoPalette;
        std::memcpy(m_palette, bytes + size - kPaletteBytes, kPaletteBytes);
        dataBytes = size - kHeaderBytes - kPaletteBytes - 1;
    }

    const std::int32_t height = getHeight();
    const std::size_t lineBytes = getScanLineBytes();
    if (height <= 0 || getWidth() <= 0 || lineBytes == 0) return kBadSize;
    if (sdm_cPicture::isTooLarge(getWidth(), height)) return kTooLarge;
    if (lineBytes > static_cast<std::size_t>(sdm_cPicture::kMaxBytes) / static_cast<std::size_t>(height)) return kBadSize;
    const std::size_t total = lineBytes * static_cast<std::size_t>(height);
    if (total > MostDecodedBytes(dataBytes)) return kBadSize;
    try {
        m_data.assign(total, 0);
    } catch (const std::bad_alloc&) {
        return kBadSize;
    }
    if (getEncoding() == 1) {
        if (!DecodeRunLength(data, dataBytes, m_data.data(), total)) {
            m_data.clear();
            return kBadRunLength;
        }
    } else {
        std::memcpy(m_data.data(), data, dataBytes < total ? dataBytes : total);
    }
    return 0;
}
