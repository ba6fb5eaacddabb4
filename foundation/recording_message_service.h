#pragma once
#include "foundation/message_service.h"

#include <deque>
#include <vector>

// Message service for tests: records every message and answers questions from a queue of scripted
// answers (No once the queue is empty). It never blocks.
class CRecordingMessageService : public CMessageService
{
public:
    bool Present(const UserMessage& message) override;

    // Queues the answer for the next question (true = Yes).
    void QueueAnswer(bool yes) { m_answers.push_back(yes); }
    const std::vector<UserMessage>& Messages() const { return m_messages; }
    size_t Count() const { return m_messages.size(); }
    // Last message recorded; an empty PlainText message when none was.
    UserMessage Last() const { return m_messages.empty() ? UserMessage{} : m_messages.back(); }
    size_t PendingAnswers() const { return m_answers.size(); }
    void Clear();

private:
    std::vector<UserMessage> m_messages;
    std::deque<bool> m_answers;
};
