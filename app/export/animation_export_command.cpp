/*
 * Runs an animation export from the first check to the last message. The bank check, the options
 * dialog and the save dialog each end it with false before the exporter is called. The answers are
 * then gathered into the exporter's options, and animations left without a preview are listed
 * afterwards.
 */
#include "app/export/animation_export_command.h"

#include "animexport/animation_exporter.h"
#include "app/export/animation_export_dialog.h"
#include "app/shell/modal_dialog_runner.h"
#include "foundation/file_dialog_service.h"
#include "foundation/message_service.h"
#include "foundation/name_text.h"
#include "foundation/wait_cursor.h"
#include "spriteeditor/meta_sprite_animation.h"
#include "spriteeditor/sprite_bank.h"

#include <string>

bool CAnimationExportCommand::Run(QWidget* parent, CSpriteBank& bank, bool currentOnly)
{
    if (!CAnimationExporter::CheckBank(bank)) return false;
    const CMetaSpriteAnimation* current = bank.GetCurrentAnimation();
    CAnimationExportDialog options(parent, current != nullptr, currentOnly);
    if (!RunModalDialog(options)) return false;

    FileDialogRequest request;
    request.title = "Export animations";
    request.filter = "Sprite sheet JSON (*.json);;All Files (*)";
    // current may be null here, but CurrentOnly() is true only when its check box is enabled,
    // which takes a current animation.
    request.initialName =
        options.CurrentOnly() ? NameText(current->GetName()).toStdString() + ".json" : std::string("animations.json");
    request.defaultSuffix = "json";
    const std::string path = GetFileDialogService().AskSaveFile(request);
    if (path.empty()) return false;

    CAnimationExporter::Options what;
    what.jsonPath = path;
    what.animation = options.CurrentOnly() ? current->GetName() : std::string();
    what.gif = options.Gif();
    CAnimationExporter exporter;
    // The inner block ends the wait cursor before the message below is shown.
    bool exported;
    {
        CWaitCursor wait;
        exported = exporter.Export(bank, what);
    }
    // Missing previews are only reported: the result stays true.
    if (exported && !exporter.WithoutPreview().empty()) {
        std::string text = "These animations show no frame and have no GIF:";
        for (const std::string& name : exporter.WithoutPreview()) text += "\n" + name;
        GetMessageService().ShowText(text.c_str());
    }
    return exported;
}
