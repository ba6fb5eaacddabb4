#pragma once
#include <cstddef>
#include <cstdint>

// Bounds-checked reading of a file held in memory: every read past the end throws
// CTextException code 11 ("End of file reached while decoding."), so the readers never step
// outside their data whatever the file claims.
class CByteReader
{
public:
    CByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    size_t position() const { return m_position; }
    size_t size() const { return m_size; }
    size_t remaining() const { return m_size - m_position; }
    bool atEnd() const { return m_position >= m_size; }

    void seek(size_t position);
    void skip(size_t count);
    // A pointer to the next `count` bytes, which are consumed.
    const uint8_t* take(size_t count);
    // The next `count` bytes (consumed here) as a reader of their own. Records are cut out of a
    // file this way, so that whatever a record claims, reading it cannot reach past its bytes.
    CByteReader slice(size_t count);

    uint8_t u8();
    uint16_t le16();
    uint32_t le32();
    uint16_t be16();
    uint32_t be32();

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};
