#pragma once
#include "foundation/file_dialog_service.h"

class CPluginChannel;

// The file dialogs of a child process that runs a plugin: the editor asks the user and sends the
// answer back through the channel. An answer that cannot be had cancels.
class CForwardingFileDialogService : public CFileDialogService
{
public:
    explicit CForwardingFileDialogService(CPluginChannel& channel) : m_channel(channel) {}
    std::vector<std::string> AskOpenFiles(const FileDialogRequest& request, bool multiple) override;
    std::string AskSaveFile(const FileDialogRequest& request) override;

private:
    // Sends the request under kind (with the extra text first, if any) and returns the answer's
    // texts, none when there is no answer.
    std::vector<std::string> Ask(const char* kind, const std::vector<std::string>& extra, const FileDialogRequest& request);

    CPluginChannel& m_channel;
};
