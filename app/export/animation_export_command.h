#pragma once

class CSpriteBank;
class QWidget;

// File > "Export animations..." and "Export current animation..." of the MetaSprites page: the
// "Export animations" dialog (through the modal-dialog runner), then the save dialog for the JSON
// file (through the file dialog service), then the export, with the wait cursor shown. A bank
// without animations says so before anything is asked. True when the files were written.
class CAnimationExportCommand
{
public:
    static bool Run(QWidget* parent, CSpriteBank& bank, bool currentOnly);
};
