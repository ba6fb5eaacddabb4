#pragma once
#include "mapeditor/map_edit_command.h"

#include <memory>

// What the clear and cut commands share: a rectangle of cells of a layer (right and bottom
// exclusive) that Execute empties after keeping a copy of it, and that Undo pastes back.
class CLayerPortionCommand : public CMapEditCommand
{
public:
    ~CLayerPortionCommand() override;
    void ReleaseUndoData() override;

protected:
    CLayerPortionCommand(CMapPage* page, std::string name, std::string layerName, int32_t left, int32_t top,
                         int32_t right, int32_t bottom, int32_t undoable);

    int32_t Width() const { return m_right - m_left; }
    int32_t Height() const { return m_bottom - m_top; }

    // Copies the rectangle of layer into target at (0, 0), without skipping empty cells.
    bool CopyBlockInto(const CMapLayer& layer, CMapLayer& target) const;
    // Empties the rectangle of layer with a temporary empty layer of its size; false when that
    // layer cannot be made.
    bool EmptyBlock(CMapLayer& layer) const;
    // Pastes the kept copy back into the layer (when both exist) and restores the selection; 1 on
    // success. The copy is destroyed in every case.
    int32_t PasteBackAndRelease();

    std::string m_layerName;
    int32_t m_left;
    int32_t m_top;
    int32_t m_right;
    int32_t m_bottom;
    std::unique_ptr<CMapLayer> m_saved;
};
