#pragma once
#include "foundation/message_service.h"

class CPluginChannel;

// The message service of a child process that runs a plugin: the child shows nothing itself (it
// shares the editor's window-system connection and must not touch it), so every message goes to
// the editor through the channel, and a question waits for the editor's answer. A question whose
// answer cannot be had is answered No.
class CForwardingMessageService : public CMessageService
{
public:
    explicit CForwardingMessageService(CPluginChannel& channel) : m_channel(channel) {}
    bool Present(const UserMessage& message) override;

private:
    CPluginChannel& m_channel;
};
