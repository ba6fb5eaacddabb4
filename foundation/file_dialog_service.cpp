#include "foundation/file_dialog_service.h"

namespace {
CCancellingFileDialogService g_cancelling;
CFileDialogService* g_service = nullptr;
} // namespace

std::vector<std::string> CScriptedFileDialogService::AskOpenFiles(const FileDialogRequest& request, bool)
{
    requests.push_back(request);
    if (openAnswers.empty()) return {};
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

CFileDialogService& GetFileDialogService() { return g_service ? *g_service : g_cancelling; }

CFileDialogService* SetFileDialogService(CFileDialogService* service)
{
    CFileDialogService* previous = g_service ? g_service : &g_cancelling;
    g_service = service == &g_cancelling ? nullptr : service;
    return previous;
}
