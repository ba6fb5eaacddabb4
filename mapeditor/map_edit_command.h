#pragma once
#include "history/edit_command.h"
#include "mapeditor/map_selection_state.h"

#include <cstdint>
#include <string>

class CMapLayer;
class CMapPage;

// Base of the map editor's commands: the page that created the command (for notices, trees and
// repaints) and the selection captured when it was created. Commands keep element names only and
// find their layer or map again at every call.
class CMapEditCommand : public CEditCommand
{
protected:
    CMapEditCommand(CMapPage* page, std::string name, int32_t undoable);

    CMapPage* Page() const { return m_page; }
    const CMapSelectionState& Selection() const { return m_selection; }

    // The layer of that name now, or null.
    static CMapLayer* FindLayer(const std::string& layerName);
    // Tells the panes that the layer's size or cells changed (with its index, -1 when it is gone).
    void NotifySizeChange(const std::string& layerName) const;
    // Selects again what was selected when the command was created, and repaints the page.
    void RestoreSelection() const { m_selection.Restore(m_page); }
    // Repaints the page (erase: the background too).
    void InvalidatePage(bool erase) const;
    // This command has just changed the layer (done, undone or redone): the next brush stroke on it
    // starts from the layer as it is now (NoteLayerChange).
    static void NoteLayerChanged(const std::string& layerName);

private:
    CMapPage* m_page;
    CMapSelectionState m_selection;
};
