/*
 * Turns a FileDialogRequest into a configured QFileDialog, runs it modally and converts the
 * selection to standard strings. Both questions share BuildDialog and Run and differ in the Kind
 * they pass; a cancelled dialog comes back as an empty result.
 */
#include "app/shell/qt_file_dialog_service.h"

#include <QFileDialog>

namespace {

// The patterns of a Qt filter: "Pictures (*.pcx *.PCX)" gives *.pcx and *.PCX.
QStringList FilterPatterns(const QString& filter)
{
    // Searching from the end skips parentheses in the description: "Tiles (old) (*.til)" gives
    // *.til.
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
    // Without a closing parenthesis after the last opening one there are no patterns, so the
    // filter matches no proposed name.
    if (open < 0 || close < open) return {};
    return filter.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

std::vector<std::string> Run(QFileDialog& dialog)
{
    std::vector<std::string> chosen;
    if (dialog.exec() != QDialog::Accepted) return chosen;
    for (const QString& file : dialog.selectedFiles()) chosen.push_back(file.toStdString());
    return chosen;
}

} // namespace

std::unique_ptr<QFileDialog> CQtFileDialogService::BuildDialog(const FileDialogRequest& request, Kind kind) const
{
    auto dialog = std::make_unique<QFileDialog>(m_parent, QString::fromStdString(request.title));
    // Filters are separated by ";;", so "A (*.a);;B (*.b)" becomes two entries.
    const QStringList filters = QString::fromStdString(request.filter).split(";;", Qt::SkipEmptyParts);
    dialog->setNameFilters(filters);
    dialog->setAcceptMode(kind == Kind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(kind == Kind::Save      ? QFileDialog::AnyFile
                        : kind == Kind::OpenMany ? QFileDialog::ExistingFiles
                                                 : QFileDialog::ExistingFile);
    if (!request.defaultSuffix.empty()) dialog->setDefaultSuffix(QString::fromStdString(request.defaultSuffix));

    const QString initial = QString::fromStdString(request.initialName);
    if (initial.contains('*') || initial.contains('?')) {
        for (const QString& filter : filters) {
            // The whole pattern must match, including case: "*.pcx" does not select a filter
            // listing only *.PCX. The first match wins, and without one the dialog keeps its
            // initial filter.
            if (FilterPatterns(filter).contains(initial)) {
                dialog->selectNameFilter(filter);
                break;
            }
        }
    } else if (!initial.isEmpty()) {
        dialog->selectFile(initial);
    }
    return dialog;
}

std::vector<std::string> CQtFileDialogService::AskOpenFiles(const FileDialogRequest& request, bool multiple)
{
    std::unique_ptr<QFileDialog> dialog = BuildDialog(request, multiple ? Kind::OpenMany : Kind::OpenOne);
    return Run(*dialog);
}

std::string CQtFileDialogService::AskSaveFile(const FileDialogRequest& request)
{
    std::unique_ptr<QFileDialog> dialog = BuildDialog(request, Kind::Save);
    std::vector<std::string> chosen = Run(*dialog);
    // An empty string tells the caller that nothing was chosen.
    return chosen.empty() ? std::string() : chosen.front();
}
