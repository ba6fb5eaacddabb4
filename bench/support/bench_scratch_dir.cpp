/*
 * Tries the memory-backed folder first and the temporary folder second, lets mkdtemp create a
 * unique folder there, and keeps its path for the destructor.
 */
#include "bench/support/bench_scratch_dir.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

CBenchScratchDir::CBenchScratchDir()
{
    std::string base = "/dev/shm";
    if (access(base.c_str(), W_OK) != 0) {
        std::error_code error;
        const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
        base = error ? "/tmp" : temporary.string();
    }
    std::string name = base + "/quillmere-bench-XXXXXX";
    // mkdtemp overwrites the six X's in place, so the real path exists only after this call.
    if (!mkdtemp(name.data())) {
        std::fprintf(stderr, "cannot make a scratch folder in %s: %s\n", base.c_str(), std::strerror(errno));
        std::abort();
    }
    m_path = name;
}

CBenchScratchDir::~CBenchScratchDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}
