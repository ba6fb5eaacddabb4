#pragma once
#include <string>
#include <vector>

// What a file dialog is asked to show.
struct FileDialogRequest
{
    std::string title;       // e.g. "Select picture file(s)."
    std::string filter;      // Qt filter text, e.g. "Pictures (*.pcx);;All Files (*)"
    std::string initialName; // proposed file name or pattern, e.g. "*.pcx"
    std::string defaultSuffix; // added to a save name typed without one, e.g. "qmws"
};

// Asks the user for files. The editor shows QFileDialog; tests script the answers; qmtool and every
// headless run get the default service, which cancels every dialog so nothing waits for a person.
class CFileDialogService
{
public:
    virtual ~CFileDialogService() = default;
    // Existing files to open, in the order the user gave them; empty when cancelled.
    virtual std::vector<std::string> AskOpenFiles(const FileDialogRequest& request, bool multiple) = 0;
    // A path to save to; empty when cancelled.
    virtual std::string AskSaveFile(const FileDialogRequest& request) = 0;
};

// Cancels everything.
class CCancellingFileDialogService : public CFileDialogService
{
public:
    std::vector<std::string> AskOpenFiles(const FileDialogRequest&, bool) override { return {}; }
    std::string AskSaveFile(const FileDialogRequest&) override { return {}; }
};

// The process-wide service; a cancelling one until another is set.
CFileDialogService& GetFileDialogService();
// Installs service (not owned; null restores the cancelling one) and returns the previous one.
CFileDialogService* SetFileDialogService(CFileDialogService* service);

// Installs a service for the lifetime of this object and puts the previous one back afterwards.
class CScopedFileDialogService
{
public:
    explicit CScopedFileDialogService(CFileDialogService* service) : m_previous(SetFileDialogService(service)) {}
    ~CScopedFileDialogService() { SetFileDialogService(m_previous); }
    CScopedFileDialogService(const CScopedFileDialogService&) = delete;
    CScopedFileDialogService& operator=(const CScopedFileDialogService&) = delete;

private:
    CFileDialogService* m_previous;
};
