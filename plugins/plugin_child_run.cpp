#include "plugins/plugin_child_run.h"

#include "foundation/file_dialog_service.h"
#include "foundation/message_service.h"
#include "plugins/plugin_wait.h"

#include <chrono>

namespace {

constexpr const char* kProcess = "The plugin's process ";
constexpr int kEndAfterAnswerMs = 2000;

// A message record: {"message", shape, caption, text}.
UserMessage MessageOf(const PluginRecord& record)
{
    const std::string& shape = record[1];
    const bool known = shape.size() == 1 && shape[0] >= '0' && shape[0] <= char('0' + int(MessageShape::Question));
    return UserMessage{known ? MessageShape(shape[0] - '0') : MessageShape::PlainText, record[2], record[3]};
}

// A file dialog record: the request's four texts from first on.
FileDialogRequest RequestOf(const PluginRecord& record, size_t first)
{
    return FileDialogRequest{record[first], record[first + 1], record[first + 2], record[first + 3]};
}

// Serves one record of the child; false for one that no child of ours sends.
bool Serve(CPluginChild& child, const PluginRecord& record, PluginChildOutcome& outcome, bool& answered)
{
    const std::string kind = record.empty() ? std::string() : record[0];
    if (kind == "message" && record.size() == 4) {
        const UserMessage message = MessageOf(record);
        const bool yes = GetMessageService().Present(message);
        if (message.IsQuestion()) child.Reply({"answer", yes ? "1" : "0"});
    } else if (kind == "save" && record.size() == 5) {
        child.Reply({"answer", GetFileDialogService().AskSaveFile(RequestOf(record, 1))});
    } else if (kind == "open" && record.size() == 6) {
        PluginRecord answer{"answer"};
        for (std::string& file : GetFileDialogService().AskOpenFiles(RequestOf(record, 2), record[1] == "1"))
            answer.push_back(std::move(file));
        child.Reply(answer);
    } else if (kind == "result" && !answered) {
        outcome.result.assign(record.begin() + 1, record.end());
        answered = true;
    } else {
        return false;
    }
    return true;
}

// Serves the records that are ready, up to the answer; false when the child cannot be trusted to go
// on.
bool ServeReady(CPluginChild& child, PluginChildOutcome& outcome, bool& answered)
{
    PluginRecord record;
    while (!answered && child.TakeRecord(record))
        if (!Serve(child, record, outcome, answered)) return false;
    return !child.IsBroken();
}

// After the answer the child only has to end, whatever the wait allows: given a moment, one that
// has not ended by then (still writing out what the plugin printed, say) is stopped, its answer
// kept. Nothing it sends after the answer is served.
bool EndAfterAnswer(CPluginChild& child)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEndAfterAnswerMs);
    PluginRecord late;
    while (!child.HasEnded()) {
        while (child.TakeRecord(late)) {
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || child.IsBroken()) {
            child.Kill();
            return true;
        }
        child.Pump(int(left.count()));
    }
    return false;
}

PluginChildOutcome Finish(CPluginChild& child, bool answered, PluginChildOutcome& outcome)
{
    const bool stoppedAfterAnswer = answered && EndAfterAnswer(child);
    outcome.answered = answered && (child.EndedCleanly() || stoppedAfterAnswer);
    if (!outcome.answered)
        outcome.failure = std::string(kProcess) + child.EndText() + (answered ? "" : " without an answer");
    return outcome;
}

} // namespace

PluginChildOutcome RunPluginChild(const CPluginChild::Work& work, CPluginWait& wait)
{
    PluginChildOutcome outcome;
    CPluginChild child;
    if (!child.Start(work)) {
        outcome.failure = "No process could be started for the plugin";
        return outcome;
    }
    bool answered = false;
    while (!child.HasEnded() && !answered) {
        if (!wait.Wait(child)) {
            child.Kill();
            outcome.failure = std::string(kProcess) + "was stopped before it finished";
            return outcome;
        }
        if (!ServeReady(child, outcome, answered)) {
            child.Kill();
            outcome.failure = std::string(kProcess) + "sent something that is no record, and was stopped";
            return outcome;
        }
    }
    return Finish(child, answered, outcome);
}
