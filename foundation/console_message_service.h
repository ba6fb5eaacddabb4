#pragma once
#include "foundation/message_service.h"

#include <cstdio>

// Messages for a process without a window (qmtool, and anything before the editor sets its own
// service): each message goes to a stream as "<caption>: <text>", and every question is answered No.
class CConsoleMessageService : public CMessageService
{
public:
    explicit CConsoleMessageService(FILE* stream = stderr) : m_stream(stream) {}
    bool Present(const UserMessage& message) override;

private:
    FILE* m_stream;
};
