/*
 * Moves a cursor through borrowed bytes and builds integers from single bytes, so neither host
 * endianness nor alignment matters. Reads, skips and slices all go through take, which checks the
 * length before it advances.
 */
#include "picture/byte_reader.h"

#include "picture/text_exception.h"

void CByteReader::seek(size_t position)
{
    if (position > m_size) throw CTextException::EndOfFile();
    m_position = position;
}

void CByteReader::skip(size_t count) { take(count); }

const uint8_t* CByteReader::take(size_t count)
{
    // The cursor never exceeds the size, so this subtraction cannot wrap, while adding a huge
    // count to the position could.
    if (count > m_size - m_position) throw CTextException::EndOfFile();
    const uint8_t* at = m_data + m_position;
    m_position += count;
    return at;
}

CByteReader CByteReader::slice(size_t count) { return CByteReader(take(count), count); }

uint8_t CByteReader::u8() { return *take(1); }

uint16_t CByteReader::le16()
{
    const uint8_t* p = take(2);
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t CByteReader::le32()
{
    const uint8_t* p = take(4);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t CByteReader::be16()
{
    const uint8_t* p = take(2);
    return uint16_t(p[0] << 8 | p[1]);
}

uint32_t CByteReader::be32()
{
    const uint8_t* p = take(4);
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
