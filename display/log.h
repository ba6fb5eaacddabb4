#pragma once
#include "foundation/string_buf.h"

// Trace-log base of the display library's classes. Every failure is formatted into the message
// buffer; when a log file is named, each line is appended to it, the file being opened and closed
// around every line so several objects may share one log.
class sdm_cLog
{
public:
    explicit sdm_cLog(const char* logFile = nullptr);
    virtual ~sdm_cLog();
    sdm_cLog(const sdm_cLog&) = delete;
    sdm_cLog& operator=(const sdm_cLog&) = delete;

    // printf-style. Nothing happens for a null format or one of 511 characters or more; a longer
    // result is cut to 511 characters.
    void write(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Stores the path; the file of that name is deleted the first time this run names it, so each
    // run starts a fresh log and objects sharing a log keep each other's lines.
    void setLogFile(const char* path);
    // The stored path, or null when no log file is used.
    const char* getLogFile() const { return m_logFile.Text(); }
    // The last formatted line.
    const char* getMessage() const { return m_message; }

private:
    char m_message[512];
    CStringBuf m_logFile;
};
