#pragma once
#include "app/shell/dialog_base.h"

#include <cstdint>

class QCheckBox;

// "Export animations": whether only the current animation is exported (off and disabled when
// there is none) and whether each animation also gets a GIF preview. The JSON file is asked for
// next, by the save dialog.
class CAnimationExportDialog : public CDialogBase
{
    Q_OBJECT

public:
    static constexpr int32_t kIdCurrentOnly = 1201;
    static constexpr int32_t kIdGif = 1202;

    CAnimationExportDialog(QWidget* parent, bool hasCurrent, bool currentOnly);

    bool CurrentOnly() const;
    bool Gif() const;

private:
    QCheckBox* m_currentOnly;
    QCheckBox* m_gif;
};
