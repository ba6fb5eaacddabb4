#pragma once
#include "mapeditor/map_edit_command.h"

#include <memory>

// Resizes a layer to a new width and height (blocks) around an anchor (0 top left .. 8 bottom
// right). Execute keeps a whole copy of the layer; Undo gives the layer its old size back and
// pastes the copy at the top left.
class CChangeLayerSizeCommand : public CMapEditCommand
{
public:
    // Reads the layer's current size as the old size (0 x 0 when there is no such layer).
    CChangeLayerSizeCommand(CMapPage* page, std::string layerName, int32_t anchor, int32_t width, int32_t height,
                            int32_t undoable);
    ~CChangeLayerSizeCommand() override;

    int32_t Execute() override;
    int32_t Undo() override;
    void ReleaseUndoData() override;

private:
    std::string m_layerName;
    int32_t m_anchor;
    int32_t m_newWidth;
    int32_t m_newHeight;
    int32_t m_oldWidth = 0;
    int32_t m_oldHeight = 0;
    std::unique_ptr<CMapLayer> m_saved;
};
