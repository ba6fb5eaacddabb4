#pragma once
// The process-wide services a model may reach, replaced for a test's lifetime so that nothing waits
// for a person or leaks into the next test.
#include "foundation/file_dialog_service.h"
#include "foundation/file_watch_list.h"
#include "foundation/message_service.h"
#include "foundation/recording_message_service.h"
#include "foundation/scripted_file_dialog_service.h"

// Messages are recorded, watches go to a fresh list and file dialogs are scripted (each cancels
// unless answered); the previous services are back once this is destroyed. A fixture derives from
// it to have messages, watchList and dialogs as its own members, installed before any other member
// is made and removed after all of them are gone.
class CTestServices
{
public:
    CTestServices() = default;
    CTestServices(const CTestServices&) = delete;
    CTestServices& operator=(const CTestServices&) = delete;

    CRecordingMessageService messages;
    CFileWatchList watchList;
    CScriptedFileDialogService dialogs;

private:
    CScopedMessageService m_scopedMessages{&messages};
    CScopedFileWatchList m_scopedWatchList{&watchList};
    CScopedFileDialogService m_scopedDialogs{&dialogs};
};
