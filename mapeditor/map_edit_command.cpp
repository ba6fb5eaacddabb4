/*
 * Gives commands their link to the page and to layers, which are looked up by name on every call
 * because a layer may be gone when a command runs again.
 */
#include "mapeditor/map_edit_command.h"

#include "mapeditor/layer_snapshot_history.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_page.h"

CMapEditCommand::CMapEditCommand(CMapPage* page, std::string name, int32_t undoable)
    : CEditCommand(undoable, std::move(name)), m_page(page), m_selection(CMapSelectionState::Capture())
{
}

CMapLayer* CMapEditCommand::FindLayer(const std::string& layerName)
{
    return FindMapLayer(layerName.c_str());
}

void CMapEditCommand::NotifySizeChange(const std::string& layerName) const
{
    // A command may have no page; then no pane is told.
    if (m_page) m_page->NotifyLayerChanged(FindMapLayerIndex(layerName.c_str()));
}

void CMapEditCommand::NoteLayerChanged(const std::string& layerName)
{
    if (const CMapLayer* layer = FindLayer(layerName)) NoteLayerChange(*layer);
}

void CMapEditCommand::InvalidatePage(bool erase) const
{
    if (m_page) m_page->Invalidate(erase);
}
