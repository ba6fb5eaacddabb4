/*
 * Keeps the current dialog service in one process-wide pointer, with a fallback that cancels
 * whenever the pointer is null.
 */
#include "spriteeditor/speed_dialog_service.h"

namespace {

class CCancellingSpeedDialogService : public CSpeedDialogService
{
public:
    bool AskSpeed(uint16_t&) override { return false; }
};

CSpeedDialogService* g_speedDialogService = nullptr;

} // namespace

CSpeedDialogService& GetSpeedDialogService()
{
    static CCancellingSpeedDialogService cancelling;
    return g_speedDialogService ? *g_speedDialogService : cancelling;
}

CSpeedDialogService* SetSpeedDialogService(CSpeedDialogService* service)
{
    // Handed back so that the caller can reinstall it, as CScopedSpeedDialogService does.
    CSpeedDialogService* previous = g_speedDialogService;
    g_speedDialogService = service;
    return previous;
}
