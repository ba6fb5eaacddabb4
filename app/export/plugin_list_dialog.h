// app/export: what takes the workspace out of the editor.
//   - File > "Export...": the plugin list (this file), the plugin's information and the wait while
//     a plugin runs in its own process;
//   - File > "Export animations...": the animation export dialog and the command that runs it.
// The plugin loader lives in plugins/, the animation export itself in animexport/.
#pragma once
#include <QDialog>
#include <cstdint>
#include <string>

class QListWidget;
class QListWidgetItem;

// Dialog 167, "Plugin List": the exporter libraries of the plugin directory and the folders inside
// it, by file name in the order found. Building the list loads each library once (and unloads it);
// one that cannot be loaded says why and is left out. OK keeps the selected line's file name,
// Cancel empties it; "Plugin informations" or a double click shows dialog 168 for the selected
// line without closing the list. Each line remembers where its library was found, so that a
// library in a folder inside the plugin directory is shown and run from there, not looked for
// beside the others.
class CPluginListDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int32_t kTemplateId = 167;
    static constexpr int32_t kIdList = 1055;
    static constexpr int32_t kIdInformation = 1057;
    // Kind mask bit 0: list exporters.
    static constexpr uint32_t kKindExporters = 1;

    // directory: where to look, with its trailing '/'; the editor's plugin directory by default.
    explicit CPluginListDialog(uint32_t kindMask, QWidget* parent = nullptr, const std::string& directory = {});

    // The file name chosen with OK; empty after Cancel or before either.
    const std::string& SelectedFileName() const { return m_selectedFileName; }
    // The chosen library's path: where the chosen line was found, or the plugin directory followed
    // by the chosen file name (the directory itself when none was chosen).
    std::string SelectedPath() const { return m_selectedPath.empty() ? m_directory + m_selectedFileName : m_selectedPath; }
    QListWidget* List() const { return m_list; }
    // Dialog 168 for the selected line; nothing without one, message 61239 when the library cannot
    // be read.
    void ShowInformation();

    void accept() override;
    void reject() override;

private:
    void FillList();
    static std::string LinePath(const QListWidgetItem& item);

    uint32_t m_kindMask;
    std::string m_directory;
    std::string m_selectedFileName;
    std::string m_selectedPath;
    QListWidget* m_list = nullptr;
};
