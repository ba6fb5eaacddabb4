#pragma once
#include <cstdint>
#include <string>

// How a user message looks. Every report and question of the program takes one of these shapes.
enum class MessageShape {
    StringById, // OK box with a string-table text
    Formatted,  // OK box with a string-table text and a subject (file, layer or map name)
    PlainText,  // OK box with a text that is not in the string table
    Question,   // Yes/No box; the answer decides what happens
};

// How a Formatted message joins the string and its subject.
enum class SubjectLayout {
    Inline,           // "%s : %s"
    Block,            // "%s :\n\n%s" (plugin loader)
    BlockWithSpace,   // "%s : \n\n%s" (plugin loader)
};

constexpr const char* kMessageCaption = "Quillmere";
constexpr const char* kNotificationCaption = "Notification";

// One message as it is shown: shape, caption and the full text.
struct UserMessage
{
    MessageShape shape = MessageShape::PlainText;
    std::string caption;
    std::string text;
    bool IsQuestion() const { return shape == MessageShape::Question; }
};

// Shows messages to the user and asks questions. The editor shows boxes, tests record, qmtool
// prints to stderr. Models and commands reach it through GetMessageService() and never block on
// it in tests.
class CMessageService
{
public:
    virtual ~CMessageService() = default;

    // Shows the message; for a question, true means Yes. For the OK shapes the result is true.
    virtual bool Present(const UserMessage& message) = 0;

    // The shapes, built on Present.
    void ShowString(uint32_t stringId);
    void ShowFormatted(uint32_t stringId, const char* subject, SubjectLayout layout = SubjectLayout::Inline);
    void ShowText(const char* text);
    // Yes/No question with a string-table text; true for Yes.
    bool AskString(uint32_t stringId, const char* caption = kMessageCaption);
    // Yes/No question with a text that is not in the string table; true for Yes.
    bool AskText(const char* text, const char* caption = kMessageCaption);
};

// "<string> : <subject>" and its plugin-loader variants (a null subject counts as empty).
std::string FormatSubjectMessage(const char* text, const char* subject, SubjectLayout layout);

// The process-wide service. Until one is set this is a console service, which prints to stderr and
// answers every question No, so nothing ever waits for a user that is not there.
CMessageService& GetMessageService();
// Installs service (not owned; null restores the console service) and returns the one it replaces.
CMessageService* SetMessageService(CMessageService* service);

// Installs a service for the lifetime of a scope and puts the previous one back afterwards.
class CScopedMessageService
{
public:
    explicit CScopedMessageService(CMessageService* service) : m_previous(SetMessageService(service)) {}
    ~CScopedMessageService() { SetMessageService(m_previous); }
    CScopedMessageService(const CScopedMessageService&) = delete;
    CScopedMessageService& operator=(const CScopedMessageService&) = delete;

private:
    CMessageService* m_previous;
};
