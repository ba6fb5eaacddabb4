#pragma once
#include "app/metasprites/frames_selection_service.h"
#include "app/shell/dialog_base.h"

#include <cstdint>

class QRadioButton;

// "Frames selection": whether a hotspot edit goes to all frames, to the current one and all next
// ones, or to the current one and all previous ones. The last choice made is kept for the whole
// run (all frames at start), so the dialog opens on it.
class CFramesSelectionDialog : public CDialogBase
{
    Q_OBJECT

public:
    static constexpr int32_t kTemplateId = 160;
    static constexpr int32_t kIdAllFrames = 1045;
    static constexpr int32_t kIdAllPreviousFrames = 1046;
    static constexpr int32_t kIdAllNextFrames = 1047;

    // Opens with choice checked (kNoneChecked: no button checked).
    explicit CFramesSelectionDialog(QWidget* parent = nullptr,
                                    int32_t choice = CFramesSelectionService::kAllFrames);

    // The checked button as a choice.
    int32_t GetChoice() const;

    // The choice kept for the run.
    static int32_t RememberedChoice();
    static void RememberChoice(int32_t choice);

private:
    QRadioButton* m_all;
    QRadioButton* m_next;
    QRadioButton* m_previous;
};
