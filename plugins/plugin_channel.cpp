/*
 * Frames lists of texts over a stream socket, which keeps no message boundaries of its own.
 * Sending encodes a record and writes until every byte is out. Received bytes gather in m_input,
 * where Decode looks for a whole record at the front and Take removes it. Receive alternates Take
 * with blocking reads, while ReadAvailable only gathers bytes and leaves the records to Take. Once
 * a limit is exceeded, m_broken stays set until Reset.
 */
#include "plugins/plugin_channel.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void AppendNumber(std::string& bytes, uint32_t value) { bytes.append(reinterpret_cast<const char*>(&value), 4); }

// The number at offset of bytes, when four bytes are there.
bool ReadNumber(const std::string& bytes, size_t offset, uint32_t& value)
{
    if (bytes.size() < offset + 4) return false;
    std::memcpy(&value, bytes.data() + offset, 4);
    return true;
}

} // namespace

CPluginChannel::~CPluginChannel() { Reset(); }

void CPluginChannel::Reset(int fd)
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
    // Bytes left from the old descriptor must not be read as the start of a record from the new
    // one.
    m_input.clear();
    m_broken = false;
}

std::string CPluginChannel::Encode(const PluginRecord& record)
{
    std::string bytes;
    // {"answer", "1"} takes 19 bytes: 4 for the count, 4 + 6 for the first text and 4 + 1 for the
    // second.
    AppendNumber(bytes, uint32_t(record.size()));
    for (const std::string& text : record) {
        AppendNumber(bytes, uint32_t(text.size()));
        bytes += text;
    }
    return bytes;
}

bool CPluginChannel::Send(const PluginRecord& record)
{
    const std::string bytes = Encode(record);
    size_t sent = 0;
    while (sent < bytes.size()) {
        // The socket may accept only part of the bytes, so each round goes on after those already
        // sent; an interrupted call is tried again.
        const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0)
            sent += size_t(n);
        else if (n < 0 && errno != EINTR)
            return false;
    }
    return true;
}

// Starts from the first byte at each call and leaves m_input alone. Zero means incomplete or
// broken, which m_broken tells apart; even an empty record has a size of 4. The caller's record is
// written only once all texts are there.
size_t CPluginChannel::Decode(PluginRecord* record)
{
    uint32_t count = 0;
    if (!ReadNumber(m_input, 0, count)) return 0;
    if (count > kMaxTexts) {
        m_broken = true;
        return 0;
    }
    size_t offset = 4;
    PluginRecord texts;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        if (!ReadNumber(m_input, offset, length)) return 0;
        // Judged by the announced length, before the text itself has to arrive.
        if (offset + 4 + length > kMaxRecordBytes) {
            m_broken = true;
            return 0;
        }
        if (m_input.size() < offset + 4 + length) return 0;
        if (record) texts.emplace_back(m_input, offset + 4, length);
        offset += 4 + length;
    }
    if (record) *record = std::move(texts);
    return offset;
}

bool CPluginChannel::HasRecord() { return Decode(nullptr) != 0; }

bool CPluginChannel::Take(PluginRecord& record)
{
    const size_t size = Decode(&record);
    if (size == 0) return false;
    m_input.erase(0, size);
    return true;
}

bool CPluginChannel::ReadOnce(bool wait)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, wait ? 0 : MSG_DONTWAIT);
        if (n > 0) {
            m_input.append(buffer, size_t(n));
            return true;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        // Nothing there yet is no end.
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

bool CPluginChannel::Receive(PluginRecord& record)
{
    // Records already buffered are handed out before the socket is read again.
    while (!Take(record)) {
        if (m_broken || !ReadOnce(true)) return false;
    }
    return true;
}

// Reads at most 16 times 65536 bytes, 1 MiB, in one call. After false, whole records gathered
// earlier can still be taken.
bool CPluginChannel::ReadAvailable()
{
    // A bounded number of reads, so that a child that never stops talking cannot hold the caller.
    for (int reads = 0; reads < 16; ++reads) {
        const size_t before = m_input.size();
        if (!ReadOnce(false)) return false;
        HasRecord(); // a record beyond the limits breaks the channel as soon as its head is here
        if (m_broken) return false;
        // ReadOnce also returns true when nothing was there, so only the size shows whether bytes
        // came.
        if (m_input.size() == before) break; // nothing more for now
    }
    return true;
}
