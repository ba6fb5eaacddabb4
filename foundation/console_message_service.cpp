/*
 * Prints to a stream it neither opens nor closes, and returns without waiting for input.
 */
#include "foundation/console_message_service.h"

bool CConsoleMessageService::Present(const UserMessage& message)
{
    std::fprintf(m_stream, "%s: %s\n", message.caption.c_str(), message.text.c_str());
    if (!message.IsQuestion()) return true;
    std::fprintf(m_stream, "(answered No)\n");
    return false;
}
