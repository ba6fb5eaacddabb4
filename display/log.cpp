#include "display/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {
// A log file is emptied the first time this run names it. Buffers, viewports and chains are
// given their display's log file as they are made; deleting it again each time would throw away
// the lines written so far.
void StartLogFile(const char* path)
{
    static std::set<std::string> started;
    if (!path || !*path) return;
    if (started.insert(path).second) std::remove(path);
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
    StartLogFile(m_logFile.Text());
}
