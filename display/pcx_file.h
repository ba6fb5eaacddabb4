#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Reader of ZSoft PCX files (version 5, 8 or more bits per plane), with run-length decoding.
class sdm_cPcxFile
{
public:
    // Results of read(); 0 is success.
    static constexpr int kMissing = -1;       // file missing or not readable
    static constexpr int kBadHeader = -2;     // short header or manufacturer byte not 10
    static constexpr int kBadRunLength = -3;  // run-length data not consumed exactly
    static constexpr int kUnsupported = -4;   // version below 5 or fewer than 8 bits per plane
    static constexpr int kNoPalette = -5;     // 256-colour palette marker missing
    // Sizes that are empty, scan lines padded beyond any picture's bytes (sdm_cPicture::kMaxBytes),
    // or more decoded bytes than the file's image data can hold (see decode()).
    static constexpr int kBadSize = -6;
    static constexpr int kTooLarge = -7;      // larger than the pictures the library loads (sdm_cPicture)

    sdm_cPcxFile() = default;
    ~sdm_cPcxFile();
    sdm_cPcxFile(const sdm_cPcxFile&) = delete;
    sdm_cPcxFile& operator=(const sdm_cPcxFile&) = delete;

    int read(const char* path);
    // The same as read() on bytes already in memory (the whole file). Sizes are checked before
    // anything is reserved: a run of two bytes gives at most 63 decoded bytes, so image data of n
    // bytes can hold at most 63 * ceil(n / 2) of them, whatever the encoding; a file with less is
    // no picture and gives kBadSize. Within that bound, data that ends early leaves zeros.
    int decode(const std::uint8_t* bytes, std::size_t size);

    std::size_t getFileSize() const { return m_fileSize; }
    std::int8_t getVersion() const { return static_cast<std::int8_t>(m_header[1]); }
    std::uint8_t getEncoding() const { return m_header[2]; }
    std::int8_t getBitsPerPixel() const { return static_cast<std::int8_t>(m_header[3]); }
    std::int16_t getXMin() const { return Word(4); }
    std::int16_t getYMin() const { return Word(6); }
    std::int16_t getXMax() const { return Word(8); }
    std::int16_t getYMax() const { return Word(10); }
    std::uint8_t getPlanes() const { return m_header[65]; }
    std::uint16_t getBytesPerLine() const { return static_cast<std::uint16_t>(Word(66)); }
    // Picture size from the header (may be zero or negative in a malformed file).
    std::int32_t getWidth() const { return std::int32_t(getXMax()) - getXMin() + 1; }
    std::int32_t getHeight() const { return std::int32_t(getYMax()) - getYMin() + 1; }
    // Bytes of one decoded scan line: bytes per line times planes.
    std::size_t getScanLineBytes() const { return std::size_t(getBytesPerLine()) * getPlanes(); }

    // height scan lines of getScanLineBytes() each.
    const std::uint8_t* getData() const { return m_data.data(); }
    std::size_t getDataSize() const { return m_data.size(); }
    // 256 entries of red, green, blue; read for 8-bit files with one plane.
    const std::uint8_t* getPalette() const { return m_palette; }

private:
    std::int16_t Word(int offset) const
    {
        return static_cast<std::int16_t>(m_header[offset] | (m_header[offset + 1] << 8));
    }

    char* m_path = nullptr;
    std::size_t m_fileSize = 0;
    std::uint8_t m_header[128] = {};
    std::vector<std::uint8_t> m_data;
    std::uint8_t m_palette[768] = {};
};
