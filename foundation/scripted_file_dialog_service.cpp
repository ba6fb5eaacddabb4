/*
 * Logs each request before looking at the queue, so a cancelled dialog is recorded too.
 */
#include "foundation/scripted_file_dialog_service.h"

std::vector<std::string> CScriptedFileDialogService::AskOpenFiles(const FileDialogRequest& request, bool)
{
    requests.push_back(request);
    if (openAnswers.empty()) return {};
    // Copied before the erase, which destroys the element it came from.
    std::vector<std::string> answer = openAnswers.front();
    openAnswers.erase(openAnswers.begin());
    return answer;
}

std::string CScriptedFileDialogService::AskSaveFile(const FileDialogRequest& request)
{
    requests.push_back(request);
    if (saveAnswers.empty()) return {};
    std::string answer = saveAnswers.front();
    saveAnswers.erase(saveAnswers.begin());
    return answer;
}
