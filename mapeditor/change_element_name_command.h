#pragma once
#include "mapeditor/map_edit_command.h"

// Renames a layer (kind 0) or a map (kind 1), its item in the matching available tree with it, and
// tells the panes through the name notice. A name that is missing, or already taken, gives 0.
class CChangeElementNameCommand : public CMapEditCommand
{
public:
    static constexpr int32_t kLayer = 0;
    static constexpr int32_t kMap = 1;

    CChangeElementNameCommand(CMapPage* page, int32_t elementKind, std::string oldName, std::string newName,
                              int32_t undoable);

    int32_t Execute() override;
    int32_t Undo() override;

private:
    int32_t Rename(const std::string& from, const std::string& to);
    int32_t RenameLayer(const std::string& from, const std::string& to);
    int32_t RenameMap(const std::string& from, const std::string& to);

    int32_t m_elementKind;
    std::string m_oldName;
    std::string m_newName;
};
