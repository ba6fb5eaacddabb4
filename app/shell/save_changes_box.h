#pragma once
#include "workspace/quillmere_doc.h"

#include <memory>
#include <string>

class QMessageBox;
class QWidget;

// The "Save changes to %1?" question as the editor shows it: a box captioned "Quillmere" with Yes,
// No and Cancel, Yes being the default and Escape meaning Cancel.
std::unique_ptr<QMessageBox> BuildSaveChangesBox(QWidget* parent, const std::string& question);
// Shows the box and gives the answer (closing the box counts as Cancel).
CQuillmereDoc::SaveChangesAnswer AskSaveChangesWithBox(QWidget* parent, const std::string& question);
