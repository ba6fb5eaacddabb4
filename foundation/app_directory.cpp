/*
 * Cuts the path behind Linux's /proc/self/exe link after its last slash.
 */
#include "foundation/app_directory.h"

#include <unistd.h>

CStringBuf GetAppDirectory()
{
    char path[4096];
    // readlink writes no terminating NUL, so one byte stays free for it.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return CStringBuf("./");
    path[length] = '\0';
    CStringBuf result(path);
    int32_t slash = result.FindReverse("/", -1, 1);
    if (slash == -1 || !result.SetLength(slash + 1)) return CStringBuf("./");
    return result;
}
