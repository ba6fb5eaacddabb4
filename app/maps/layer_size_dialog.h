#pragma once
#include "app/shell/dialog_base.h"

// "Set Layer Size": a new layer's width and height in 8x8 blocks, each 1 to 8192 (32 by 32 at
// first).
class CLayerSizeDialog : public CDialogBase
{
    Q_OBJECT

public:
    static constexpr int32_t kTemplateId = 164;

    explicit CLayerSizeDialog(QWidget* parent = nullptr, int32_t xBlocks = 32, int32_t yBlocks = 32);

    int32_t GetXBlocks() const { return m_xBlocks; }
    int32_t GetYBlocks() const { return m_yBlocks; }

public slots:
    // Closes only when both numbers are integers in range.
    void accept() override;

private:
    int32_t m_xBlocks;
    int32_t m_yBlocks;
    BlockEdits m_edits;
};
