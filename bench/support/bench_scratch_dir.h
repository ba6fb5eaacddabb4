#pragma once
#include <string>

// A private folder for the files a benchmark writes: memory-backed (/dev/shm) when possible, so the
// figures measure our code and not the disk; otherwise in the system's temporary folder. Its name is
// unique and only its owner may enter it. It is removed, with everything in it, on destruction.
class CBenchScratchDir
{
public:
    CBenchScratchDir(); // aborts with a message when no folder can be made: no benchmark could run
    ~CBenchScratchDir();
    CBenchScratchDir(const CBenchScratchDir&) = delete;
    CBenchScratchDir& operator=(const CBenchScratchDir&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};
