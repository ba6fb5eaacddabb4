#pragma once
#include <cstdint>

// Told by the file watch list about a watched file. The slot order is part of the design: the
// change notice first, then the missing-file notice.
class CFileWatchListener
{
public:
    // The file's last-write time differs from the one recorded for watch id.
    virtual void OnFileChanged(int32_t id) = 0;
    // The file of watch id cannot be found in any search directory.
    virtual void OnFileMissing(int32_t id) = 0;

protected:
    // Listeners are never deleted through this interface.
    ~CFileWatchListener() = default;
};
