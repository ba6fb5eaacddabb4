#pragma once
#include <cstdint>

// Asks the user for the speed of a <SetSpeed> command: the "Set speed" dialog in the editor. Tests
// script the answer; qmtool and every headless run get the default service, which cancels.
class CSpeedDialogService
{
public:
    static constexpr uint16_t kMinSpeed = 16;
    static constexpr uint16_t kMaxSpeed = 65535;

    virtual ~CSpeedDialogService() = default;
    // Shows speed and lets the user change it; on OK, true with the accepted value
    // (kMinSpeed..kMaxSpeed) in speed; on Cancel, false with speed unchanged.
    virtual bool AskSpeed(uint16_t& speed) = 0;
};

// The process-wide service; a cancelling one until another is set.
CSpeedDialogService& GetSpeedDialogService();
// Installs service (not owned; null restores the cancelling one) and returns the previous one.
CSpeedDialogService* SetSpeedDialogService(CSpeedDialogService* service);

// Installs a service for the lifetime of this object and puts the previous one back afterwards.
class CScopedSpeedDialogService
{
public:
    explicit CScopedSpeedDialogService(CSpeedDialogService* service) : m_previous(SetSpeedDialogService(service)) {}
    ~CScopedSpeedDialogService() { SetSpeedDialogService(m_previous); }
    CScopedSpeedDialogService(const CScopedSpeedDialogService&) = delete;
    CScopedSpeedDialogService& operator=(const CScopedSpeedDialogService&) = delete;

private:
    CSpeedDialogService* m_previous;
};
