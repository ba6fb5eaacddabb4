#include "display/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
void DeleteFile(const char* path)
{
    if (path && *path) std::remove(path);
}
} // namespace

sdm_cLog::sdm_cLog(const char* logFile)
{
    m_message[0] = '\0';
    setLogFile(logFile);
}

sdm_cLog::~sdm_cLog() = default;

void sdm_cLog::write(const char* format, ...)
{
    if (!format || std::strlen(format) >= sizeof(m_message) - 1) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(m_message, sizeof(m_message), format, args);
    va_end(args);
    const char* path = m_logFile.Text();
    if (!path || !*path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fputs(m_message, f);
        std::fclose(f);
    }
}

void sdm_cLog::setLogFile(const char* path)
{
    m_logFile.Assign(path);
    DeleteFile(m_logFile.Text());
}
