/*
 * Records each message before looking at its kind; plain messages return true and leave the answer
 * queue untouched.
 */
#include "foundation/recording_message_service.h"

bool CRecordingMessageService::Present(const UserMessage& message)
{
    m_messages.push_back(message);
    if (!message.IsQuestion()) return true;
    if (m_answers.empty()) return false;
    bool yes = m_answers.front();
    m_answers.pop_front();
    return yes;
}

void CRecordingMessageService::Clear()
{
    m_messages.clear();
    m_answers.clear();
}
