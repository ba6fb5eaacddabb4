/*
 * Holds the process-wide dialog service in a pointer where null stands for the built-in cancelling
 * one.
 */
#include "foundation/file_dialog_service.h"

namespace {
CCancellingFileDialogService g_cancelling;
CFileDialogService* g_service = nullptr;
} // namespace

CFileDialogService& GetFileDialogService() { return g_service ? *g_service : g_cancelling; }

CFileDialogService* SetFileDialogService(CFileDialogService* service)
{
    CFileDialogService* previous = g_service ? g_service : &g_cancelling;
    // An address returned earlier may come back here, so the cancelling service's own becomes null
    // again.
    g_service = service == &g_cancelling ? nullptr : service;
    return previous;
}
