#pragma once
// A Maps page whose dialogs the test answers instead of a person, and the usual answers.
#include "app/maps/main_view_map.h"

#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>

#include <deque>
#include <functional>
#include <utility>
#include <vector>

// Each queued answer receives the dialog and says whether it was confirmed; with no answer left a
// dialog is cancelled.
class CAnsweringMapPage : public CMainViewMap
{
public:
    using Answer = std::function<bool(QDialog&)>;

    explicit CAnsweringMapPage(QWidget* parent = nullptr) : CMainViewMap(parent) {}

    std::deque<Answer> answers;
    std::vector<QString> dialogTitles; // every dialog that was shown, in order

protected:
    bool RunDialog(QDialog& dialog) override
    {
        dialogTitles.push_back(dialog.windowTitle());
        if (answers.empty()) return false;
        Answer answer = std::move(answers.front());
        answers.pop_front();
        return answer(dialog);
    }
};

// The dialog's control of type T whose "controlId" property is controlId, or null.
template <typename T>
T* FindControl(QDialog& dialog, int controlId)
{
    for (T* control : dialog.findChildren<T*>())
        if (control->property("controlId").toInt() == controlId) return control;
    return nullptr;
}

// Types texts into the dialog's edits, then presses OK.
inline CAnsweringMapPage::Answer TypeAndConfirm(std::vector<std::pair<int, QString>> fields)
{
    return [fields = std::move(fields)](QDialog& dialog) {
        for (const auto& [id, text] : fields) {
            QLineEdit* edit = FindControl<QLineEdit>(dialog, id);
            if (!edit) return false;
            edit->setText(text);
        }
        dialog.accept();
        return dialog.result() == QDialog::Accepted;
    };
}

// Picks the radio button with that id, then presses OK.
inline CAnsweringMapPage::Answer ChooseAndConfirm(int radioId)
{
    return [radioId](QDialog& dialog) {
        QRadioButton* radio = FindControl<QRadioButton>(dialog, radioId);
        if (!radio) return false;
        radio->setChecked(true);
        dialog.accept();
        return dialog.result() == QDialog::Accepted;
    };
}
