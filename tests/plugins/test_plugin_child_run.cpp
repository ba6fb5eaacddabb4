// The child process that runs plugin code: what it says reaches this process's services in order,
// its questions and file dialogs are answered from here, and a child that ends without its answer or
// talks nonsense is a failure with its reason.
#include "foundation/string_table.h"
#include "plugins/blocking_plugin_wait.h"
#include "plugins/plugin_child_run.h"
#include "tests/support/service_scope_helpers.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// Raw bytes on the channel, as a plugin scribbling on it would send them.
void SendBytes(CPluginChannel& parent, const std::vector<uint32_t>& words)
{
    // Writes straight to the descriptor and so bypasses Send, which could not produce a malformed
    // record. The first word is the number of texts, followed by the length of each: {1,
    // 0x7FFFFFFF} announces one text of 2147483647 bytes that never arrive.
    ssize_t written = ::write(parent.Fd(), words.data(), words.size() * sizeof(uint32_t));
    (void)written;
}

// One script for the child and what the parent should make of it. The work runs in the child
// process, so its effects can be seen only through the channel, the recorded messages and the
// outcome.
struct ChildCase
{
    const char* what;
    CPluginChild::Work work;
    bool answered;
    PluginRecord result;
    const char* failure; // the start of the reason; "" when answered
    std::vector<std::string> messages;
};

class PluginChildRunTest : public ::testing::Test, protected CTestServices
{
};

TEST_F(PluginChildRunTest, TheChildIsServedFromHereUntilItAnswersOrFails)
{
    const ChildCase cases[] = {
        {"says two things, then answers",
         [](CPluginChannel& parent) {
             // Called in the child, yet the text has to appear in the parent's recorded messages,
             // because the services there pass their calls over the channel.
             GetMessageService().ShowText("first");
             GetMessageService().ShowString(IDS_CANT_EXPORT_DATA);
             parent.Send({"result", "done", ""});
         },
         true, {"done", ""}, "", {"first", "ERROR : Can't export data"}},
        {"asks a question and a file",
         [](CPluginChannel& parent) {
             // Both calls wait for the parent's reply. The queued No and the chosen path come back
             // in the result, which proves that the answers made the round trip.
             const bool yes = GetMessageService().AskText("Go on?");
             FileDialogRequest request{"Export", "Test data (*.xyz)", "*.xyz", "xyz"};
             parent.Send({"result", yes ? "yes" : "no", GetFileDialogService().AskSaveFile(request)});
         },
         true, {"no", "/chosen/out.xyz"}, "", {"Go on?"}}, // the answer queued here is No
        {"ends without answering", [](CPluginChannel&) {}, false, {}, "The plugin's process exited with status 0 without an answer", {}},
        {"throws", [](CPluginChannel&) { throw std::runtime_error("lost"); }, false, {},
         "The plugin's process exited with status 125 without an answer", {}},
        {"exits after answering",
         [](CPluginChannel& parent) {
             // An answer counts only if the process does not then fail: ending with status 4 right
             // after sending turns it into a failure.
             parent.Send({"result", "1"});
             ::_exit(4);
         },
         false, {}, "The plugin's process exited with status 4", {}},
        {"answers, then lingers",
         [](CPluginChannel& parent) {
             // The answer settles the run. The text sent after it must not be shown, and the
             // parent must not sit out the 60 seconds of sleep, which is longer than the 20
             // seconds the wait allows.
             parent.Send({"result", "1"});
             GetMessageService().ShowText("after the answer");
             ::sleep(60);
         },
         true, {"1"}, "", {}},
        {"sends a record of too many texts", [](CPluginChannel& parent) { SendBytes(parent, {0xFFFFFFFFu}); }, false, {},
         "The plugin's process sent something that is no record", {}},
        {"sends a text too long to hold", [](CPluginChannel& parent) { SendBytes(parent, {1u, 0x7FFFFFFFu}); }, false, {},
         "The plugin's process sent something that is no record", {}},
        {"sends a record nobody asked for", [](CPluginChannel& parent) { parent.Send({"format the disk"}); }, false, {},
         "The plugin's process sent something that is no record", {}},
    };
    for (const ChildCase& c : cases) {
        SCOPED_TRACE(c.what);
        messages.Clear();
        // Prepared for each case although only the second one asks a question or opens a dialog.
        messages.QueueAnswer(false);
        dialogs.saveAnswers = {"/chosen/out.xyz"};
        CBlockingPluginWait wait(std::chrono::seconds(20));
        const PluginChildOutcome outcome = RunPluginChild(c.work, wait);
        EXPECT_EQ(outcome.answered, c.answered);
        if (c.answered) {
            // The leading "result" only marks the record as the answer; the outcome holds the
            // texts after it, so {"result", "1"} arrives as {"1"}.
            EXPECT_EQ(outcome.result, c.result);
            EXPECT_EQ(outcome.failure, "");
        }
        // Compares the beginning only. For answered cases the expected text is empty and this
        // passes with any failure, so the exact check inside the branch above is the one that
        // counts.
        EXPECT_EQ(outcome.failure.rfind(c.failure, 0), 0u) << outcome.failure;
        std::vector<std::string> texts;
        for (const UserMessage& message : messages.Messages()) texts.push_back(message.text);
        EXPECT_EQ(texts, c.messages);
    }
    // The one file dialog was asked here as the child asked for it.
    ASSERT_EQ(dialogs.requests.size(), 1u);
    // The requests are not cleared between cases, so the count of one covers the whole table. The
    // four fields show that the request crossed to this process complete and in the right order.
    EXPECT_EQ(dialogs.requests[0].title, "Export");
    EXPECT_EQ(dialogs.requests[0].filter, "Test data (*.xyz)");
    EXPECT_EQ(dialogs.requests[0].initialName, "*.xyz");
    EXPECT_EQ(dialogs.requests[0].defaultSuffix, "xyz");
}

TEST_F(PluginChildRunTest, AWaitThatGivesUpStopsTheChild)
{
    // Short on purpose: the child never ends by itself, so the test lasts about as long as this
    // wait.
    CBlockingPluginWait wait(std::chrono::milliseconds(200));
    const PluginChildOutcome outcome = RunPluginChild(
        [](CPluginChannel&) {
            // pause returns after a handled signal, so the loop keeps the child from ending early.
            for (;;) ::pause();
        },
        wait);
    EXPECT_FALSE(outcome.answered);
    EXPECT_EQ(outcome.failure, "The plugin's process was stopped before it finished");
}

} // namespace
