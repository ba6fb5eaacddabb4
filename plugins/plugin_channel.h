#pragma once
#include <cstddef>
#include <string>
#include <vector>

// One message between the editor and the child process that runs a plugin: a list of texts, the
// first saying what it is ("message", "save", "result", "answer", ...).
using PluginRecord = std::vector<std::string>;

// Records over one end of a connected stream socket. A record travels as its number of texts, then
// each text as its length and its bytes (native 32-bit numbers: both ends are the same program).
// The reading side trusts nothing it reads: a record beyond the limits below breaks the channel
// instead of making it allocate without end. The channel owns its descriptor.
class CPluginChannel
{
public:
    static constexpr size_t kMaxTexts = 1024;
    static constexpr size_t kMaxRecordBytes = size_t(16) << 20;

    CPluginChannel() = default;
    explicit CPluginChannel(int fd) : m_fd(fd) {}
    ~CPluginChannel();
    CPluginChannel(const CPluginChannel&) = delete;
    CPluginChannel& operator=(const CPluginChannel&) = delete;

    int Fd() const { return m_fd; }
    // Takes fd as the channel's descriptor, closing the one it had.
    void Reset(int fd = -1);

    // Sends the whole record, waiting while the other end is slow to read; false when it has gone.
    // Never raises SIGPIPE.
    bool Send(const PluginRecord& record);
    // Waits for the next whole record; false when the other end has gone first or the channel broke.
    bool Receive(PluginRecord& record);

    // Reads what has arrived without waiting; false once nothing more can come (the other end
    // closed, or an error).
    bool ReadAvailable();
    // Takes the next whole record read so far; false when none is complete.
    bool Take(PluginRecord& record);
    // True once the other end sent something no record looks like.
    bool IsBroken() const { return m_broken; }
    // True when a whole record has been read and not yet taken.
    bool HasRecord();

    // The bytes of record as they travel.
    static std::string Encode(const PluginRecord& record);

private:
    // Decodes the record at the front of the input; 0 when it is not complete yet, else its size.
    size_t Decode(PluginRecord* record);
    // Reads once (waiting or not); false at the end of the input or on an error.
    bool ReadOnce(bool wait);

    int m_fd = -1;
    std::string m_input;
    bool m_broken = false;
};
