/*
 * Sends each message as a record of four texts and blocks for a reply only after a question.
 */
#include "plugins/forwarding_message_service.h"

#include "plugins/plugin_channel.h"

#include <string>

bool CForwardingMessageService::Present(const UserMessage& message)
{
    const PluginRecord record{"message", std::to_string(static_cast<int>(message.shape)), message.caption, message.text};
    // When sending fails, a question gets No while a plain message still counts as presented.
    if (!m_channel.Send(record)) return !message.IsQuestion();
    if (!message.IsQuestion()) return true;
    PluginRecord answer;
    return m_channel.Receive(answer) && answer.size() == 2 && answer[0] == "answer" && answer[1] == "1";
}
