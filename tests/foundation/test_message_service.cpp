/*
 * Checks how a message service turns string ids, subjects and plain text into captioned messages,
 * and how the process-wide service is swapped. The recording service keeps shape, caption and text
 * of what it is given, so the tests compare finished strings, and it answers questions from a
 * queue that the test fills beforehand. A scoped object puts a recorder behind GetMessageService
 * for one block and brings the earlier service back at its end. The console service writes to a
 * temporary stream that is read back as one string.
 */
#include "foundation/console_message_service.h"
#include "foundation/recording_message_service.h"
#include "foundation/string_table.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(MessageServiceTest, ShapesCaptionsAndTexts)
{
    CRecordingMessageService rec;
    rec.ShowString(IDS_NOT_ENOUGH_MEMORY);
    rec.ShowFormatted(IDS_FILE_MISSING, "tiles.pcx");
    rec.ShowFormatted(IDS_CANT_LOAD_DLL, "/p/a.so", SubjectLayout::Block);
    // Block and BlockWithSpace differ by one character: "DLL :\n\n" against "DLL : \n\n".
    rec.ShowFormatted(IDS_CANT_LOAD_DLL, "/p/a.so", SubjectLayout::BlockWithSpace);
    rec.ShowText("Create new path element");
    rec.AskString(IDS_CONFIRM_RESET);
    rec.AskText("File /t/a.pcx has changed. Reload it ?", kNotificationCaption);

    struct Expected { MessageShape shape; const char* caption; const char* text; };
    const Expected expected[] = {
        {MessageShape::StringById, "Quillmere", "ERROR : Not enough memory"},
        {MessageShape::Formatted, "Quillmere", "ERROR : This file doesn't exist : tiles.pcx"},
        {MessageShape::Formatted, "Quillmere", "ERROR : Can't load DLL :\n\n/p/a.so"},
        {MessageShape::Formatted, "Quillmere", "ERROR : Can't load DLL : \n\n/p/a.so"},
        {MessageShape::PlainText, "Quillmere", "Create new path element"},
        {MessageShape::Question, "Quillmere", "Do you really want to reset ?"},
        {MessageShape::Question, "Notification", "File /t/a.pcx has changed. Reload it ?"},
    };
    // A fatal check, because the loop below indexes expected by the recorder's count and would run
    // past the table if there were more messages.
    ASSERT_EQ(rec.Count(), std::size(expected));
    for (size_t i = 0; i < rec.Count(); ++i) {
        EXPECT_EQ(rec.Messages()[i].shape, expected[i].shape) << i;
        EXPECT_EQ(rec.Messages()[i].caption, expected[i].caption) << i;
        EXPECT_EQ(rec.Messages()[i].text, expected[i].text) << i;
    }
}

TEST(MessageServiceTest, SubjectTextIsNeverAFormat)
{
    // Names come from files and users; a "%s" in them must stay text.
    CRecordingMessageService rec;
    rec.ShowFormatted(IDS_LAYER_MISSING, "%s%n%d");
    EXPECT_EQ(rec.Last().text, "ERROR : This layer doesn't exist ! : %s%n%d");
    // A null subject is formatted as an empty one, so the text ends right after the separator " :
    // ".
    rec.ShowFormatted(IDS_LAYER_MISSING, nullptr);
    EXPECT_EQ(rec.Last().text, "ERROR : This layer doesn't exist ! : ");
}

TEST(MessageServiceTest, RecorderAnswersFromTheQueueThenNo)
{
    CRecordingMessageService rec;
    rec.QueueAnswer(true);
    rec.QueueAnswer(false);
    rec.QueueAnswer(true);
    EXPECT_TRUE(rec.AskString(IDS_CONFIRM_RESET));
    // A report returns true without using up an answer. Had it taken the queued false, this line
    // would fail and the following questions would be off by one.
    EXPECT_TRUE(rec.Present({MessageShape::PlainText, "Quillmere", "reports take no answer"}));
    EXPECT_FALSE(rec.AskString(IDS_CONFIRM_RESET));
    EXPECT_TRUE(rec.AskString(IDS_CONFIRM_RESET));
    EXPECT_FALSE(rec.AskString(IDS_CONFIRM_RESET)); // queue empty: No
    EXPECT_EQ(rec.PendingAnswers(), 0u);
    // Four questions and one report: questions are recorded as well as answered.
    EXPECT_EQ(rec.Count(), 5u);
}

TEST(MessageServiceTest, ProcessWideServiceDefaultsToConsoleAndCanBeScoped)
{
    CMessageService* console = &GetMessageService();
    EXPECT_NE(dynamic_cast<CConsoleMessageService*>(console), nullptr);
    {
        CRecordingMessageService rec;
        // Declared after rec, so it is destroyed first and the process-wide service no longer
        // points at rec when rec goes away.
        CScopedMessageService use(&rec);
        EXPECT_EQ(&GetMessageService(), &rec);
        GetMessageService().ShowString(IDS_APP_TITLE);
        EXPECT_EQ(rec.Count(), 1u);
    }
    EXPECT_EQ(&GetMessageService(), console);
    // Null comes back although GetMessageService has just returned the console, so the default is
    // not reported as an installed service.
    EXPECT_EQ(SetMessageService(nullptr), nullptr);
}

TEST(MessageServiceTest, ConsolePrintsAndAnswersNo)
{
    FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    CConsoleMessageService console(stream);
    console.ShowFormatted(IDS_CANT_CREATE_LAYER, "Ground");
    EXPECT_FALSE(console.AskString(IDS_BACKUP_FAILED_SAVE_ANYWAY));
    // C requires a repositioning call between writing to a stream and reading from it; this one
    // also goes back to the first byte.
    std::rewind(stream);
    char buffer[512] = {};
    size_t n = std::fread(buffer, 1, sizeof buffer - 1, stream);
    std::fclose(stream);
    EXPECT_EQ(std::string(buffer, n),
              "Quillmere: ERROR : Can't create layer : Ground\n"
              "Quillmere: ERROR : Can't create backup file ! Save anyway ?\n(answered No)\n");
}

} // namespace
