#pragma once
#include "foundation/string_buf.h"

#include <cstdint>

class CFileWatchListener;

// One watched file: its name without directory, the caller's tag, the id the watch list gave it,
// the listener to tell (not owned) and the file's last-write time in nanoseconds since the epoch.
class CFileWatchEntry
{
public:
    CStringBuf fileName;
    uint32_t tag = 0;
    int32_t id = 0;
    CFileWatchListener* listener = nullptr;
    int64_t lastWrite = 0;
};
