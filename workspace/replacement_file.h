#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// A file written under a short temporary name beside the file it is to replace, and moved over that
// file in one rename only once it is complete. Whatever fails on the way, the file it would replace
// stays as it was and no half-written file is left behind: the temporary file is removed unless it
// was moved into place. Workspace saves and backups both write through it.
class CReplacementFile
{
public:
    CReplacementFile() = default;
    ~CReplacementFile() { Discard(); }
    CReplacementFile(const CReplacementFile&) = delete;
    CReplacementFile& operator=(const CReplacementFile&) = delete;

    // Creates the empty temporary file in target's directory. When model names an existing file the
    // new one takes its permissions, and its owner and group as far as the process may set them;
    // otherwise it gets the permissions of any new file. False (Error() set) when it cannot be made.
    bool Create(const std::string& target, const std::string& model);
    // Appends bytes; false (Error() set) unless all of them were written.
    bool Write(const void* bytes, size_t count);
    // Flushes the bytes to the disk and closes the file, which keeps its temporary name.
    bool Finish();
    // Finishes the file when needed, then moves it over the target given to Create.
    bool Commit();
    // Closes and removes the temporary file; nothing once it was committed.
    void Discard();

    // errno of the first step that failed; 0 while none did.
    int Error() const { return m_error; }
    const std::string& TempPath() const { return m_tempPath; }

    // 0 when the current user could write path in place, or when there is no file there yet (then
    // only the directory decides, as for any new file); else the errno such a write would meet.
    static int InPlaceWriteError(const std::string& path);

    // Test seam: after bytesLeft more bytes, every Write fails as on a full disk (ENOSPC).
    // A negative value switches the limit off.
    static void SimulateDiskFull(int64_t bytesLeft);

private:
    // Records error as the first failure; false.
    bool Fail(int error);
    void Close();

    std::string m_target;
    std::string m_tempPath;
    std::FILE* m_file = nullptr;
    int m_error = 0;
};
