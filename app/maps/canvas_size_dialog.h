#pragma once
#include "app/shell/dialog_base.h"

#include <array>

class QPushButton;

// "Canvas Size": a layer's new width and height in 8x8 blocks (1 to 8192 each) and the anchor
// 0..8 that says which part of the layer stays in place (0 top left .. 8 bottom right). It always
// opens with the top-left anchor.
class CCanvasSizeDialog : public CDialogBase
{
    Q_OBJECT

public:
    static constexpr int32_t kTemplateId = 184;
    // Anchor buttons in anchor order: top row, middle row, bottom row.
    static constexpr std::array<int32_t, 9> kAnchorIds = {1064, 1065, 1066, 1073, 1074, 1075, 1076, 1077, 1078};

    CCanvasSizeDialog(int32_t xBlocks, int32_t yBlocks, QWidget* parent = nullptr);

    int32_t GetXBlocks() const { return m_xBlocks; }
    int32_t GetYBlocks() const { return m_yBlocks; }
    int32_t GetAnchor() const { return m_anchor; }

public slots:
    // Takes the anchor, then closes only when both numbers are integers in range.
    void accept() override;

private:
    int32_t m_xBlocks;
    int32_t m_yBlocks;
    int32_t m_anchor = 0;
    BlockEdits m_edits;
    std::array<QPushButton*, 9> m_anchorButtons{};
};
