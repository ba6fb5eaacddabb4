#pragma once
#include "mapeditor/map_edit_command.h"

// Creates a layer of the given name and size (in blocks), lists it in the available layers tree
// and selects it. Undo destroys it again; maps that name it keep their references.
class CAddMapLayerCommand : public CMapEditCommand
{
public:
    CAddMapLayerCommand(CMapPage* page, std::string layerName, int32_t width, int32_t height, int32_t undoable);

    int32_t Execute() override;
    int32_t Undo() override;

private:
    std::string m_layerName;
    int32_t m_width;
    int32_t m_height;
};
