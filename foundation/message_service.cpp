/*
 * Builds user messages and routes them to the process-wide service. The Show and Ask methods only
 * assemble shape, caption and text, and leave everything else to the virtual Present, so a service
 * implements that one method. Until a service is installed, GetMessageService falls back to a
 * console service created on first use.
 */
#include "foundation/message_service.h"

#include "foundation/console_message_service.h"
#include "foundation/string_table.h"

namespace {

CMessageService* g_messageService = nullptr;

CMessageService& ConsoleService()
{
    static CConsoleMessageService console;
    return console;
}

} // namespace

std::string FormatSubjectMessage(const char* text, const char* subject, SubjectLayout layout)
{
    // Indexed by the SubjectLayout value, so the order must match the enum: "Missing" and "a.pcx"
    // give "Missing : a.pcx" for Inline.
    static const char* const kSeparators[] = {" : ", " :\n\n", " : \n\n"};
    std::string result = text ? text : "";
    result += kSeparators[static_cast<int>(layout)];
    result += subject ? subject : "";
    return result;
}

void CMessageService::ShowString(uint32_t stringId)
{
    Present({MessageShape::StringById, kMessageCaption, LoadText(stringId)});
}

void CMessageService::ShowFormatted(uint32_t stringId, const char* subject, SubjectLayout layout)
{
    Present({MessageShape::Formatted, kMessageCaption, FormatSubjectMessage(LoadText(stringId), subject, layout)});
}

void CMessageService::ShowText(const char* text)
{
    Present({MessageShape::PlainText, kMessageCaption, text ? text : ""});
}

bool CMessageService::AskString(uint32_t stringId, const char* caption)
{
    return AskText(LoadText(stringId), caption);
}

bool CMessageService::AskText(const char* text, const char* caption)
{
    return Present({MessageShape::Question, caption ? caption : kMessageCaption, text ? text : ""});
}

CMessageService& GetMessageService()
{
    return g_messageService ? *g_messageService : ConsoleService();
}

CMessageService* SetMessageService(CMessageService* service)
{
    // Null when the console service was in use; passing that null back restores it.
    CMessageService* previous = g_messageService;
    g_messageService = service;
    return previous;
}
