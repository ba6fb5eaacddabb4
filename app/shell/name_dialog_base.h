#pragma once
#include "app/shell/dialog_base.h"

#include <string>

// What "Create new layer" and "Create new map" share: one labelled edit holding a proposed name,
// selected for typing over, and OK and Cancel beside it. OK with the edit emptied is refused with a
// message and the dialog stays open; whoever creates the element refuses a name that is taken.
class CNameDialogBase : public CDialogBase
{
    Q_OBJECT

public:
    // The name; the edit's text once OK was accepted.
    const std::string& GetName() const { return m_name; }

public slots:
    void accept() override;

protected:
    // caption of the dialog, label text and its width in dialog units, id of the edit and the
    // name proposed in it.
    CNameDialogBase(QWidget* parent, const char* caption, const char* label, int labelWidth, int32_t editId,
                    const std::string& name);

private:
    std::string m_name;
    QLineEdit* m_edit;
};
