#pragma once
#include "foundation/file_dialog_service.h"

#include <memory>

class QFileDialog;
class QWidget;

// The editor's file dialogs: a modal QFileDialog with the request's title, filters, proposed name
// and default suffix. A proposed name with wildcards ("*.qmws") only selects the matching filter,
// since Qt would take it as a file name.
class CQtFileDialogService : public CFileDialogService
{
public:
    explicit CQtFileDialogService(QWidget* parent = nullptr) : m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }

    std::vector<std::string> AskOpenFiles(const FileDialogRequest& request, bool multiple) override;
    std::string AskSaveFile(const FileDialogRequest& request) override;

    enum class Kind { OpenOne, OpenMany, Save };
    // The dialog the questions show, built but not shown.
    std::unique_ptr<QFileDialog> BuildDialog(const FileDialogRequest& request, Kind kind) const;

private:
    QWidget* m_parent;
};
