/*
 * Each dialog request travels as one record, after which the caller blocks until the next record
 * arrives; a failed send or receive, or a record that is no answer, gives an empty result.
 */
#include "plugins/forwarding_file_dialog_service.h"

#include "plugins/plugin_channel.h"

std::vector<std::string> CForwardingFileDialogService::Ask(const char* kind, const std::vector<std::string>& extra,
                                                           const FileDialogRequest& request)
{
    PluginRecord record{kind};
    record.insert(record.end(), extra.begin(), extra.end());
    // The editor's side reads these by position and checks the count: five texts for "save", six
    // for "open" with its flag.
    record.insert(record.end(), {request.title, request.filter, request.initialName, request.defaultSuffix});
    PluginRecord answer;
    if (!m_channel.Send(record) || !m_channel.Receive(answer) || answer.empty() || answer[0] != "answer") return {};
    return std::vector<std::string>(answer.begin() + 1, answer.end());
}

std::vector<std::string> CForwardingFileDialogService::AskOpenFiles(const FileDialogRequest& request, bool multiple)
{
    return Ask("open", {multiple ? "1" : "0"}, request);
}

std::string CForwardingFileDialogService::AskSaveFile(const FileDialogRequest& request)
{
    const std::vector<std::string> answer = Ask("save", {}, request);
    // Any number of texts but one counts as no file chosen.
    return answer.size() == 1 ? answer[0] : std::string();
}
