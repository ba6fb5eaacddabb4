#pragma once
#include "foundation/file_dialog_service.h"

// Answers from queues that a test fills, and records every request; an empty queue cancels.
class CScriptedFileDialogService : public CFileDialogService
{
public:
    std::vector<std::vector<std::string>> openAnswers; // taken from the front
    std::vector<std::string> saveAnswers;              // taken from the front
    std::vector<FileDialogRequest> requests;           // every dialog that was asked for

    std::vector<std::string> AskOpenFiles(const FileDialogRequest& request, bool multiple) override;
    std::string AskSaveFile(const FileDialogRequest& request) override;
};
