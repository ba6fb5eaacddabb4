/*
 * Execute copies the rectangle into a saved layer of the same size and then empties it; Undo
 * pastes that copy back and releases it.
 */
#include "mapeditor/clear_layer_portion_command.h"

#include "mapeditor/map_layer.h"

#include <new>

CClearLayerPortionCommand::CClearLayerPortionCommand(CMapPage* page, std::string layerName, int32_t left, int32_t top,
                                                     int32_t right, int32_t bottom, int32_t undoable)
    : CLayerPortionCommand(page, "MapEditor : Clear layer portion", std::move(layerName), left, top, right, bottom,
                           undoable)
{
}

int32_t CClearLayerPortionCommand::Execute()
{
    if (!m_saved) {
        m_saved.reset(new (std::nothrow) CMapLayer());
        if (!m_saved) return 0;
        // Sized to the rectangle, not the whole layer, as only these cells change.
        if (!m_saved->Resize(Width(), Height(), 0)) {
            m_saved.reset();
            return 0;
        }
    }
    CMapLayer* layer = FindLayer(m_layerName);
    // The order matters: if the copy fails, nothing is emptied.
    if (!layer || !CopyBlockInto(*layer, *m_saved) || !EmptyBlock(*layer)) return 0;
    NoteLayerChanged(m_layerName);
    RestoreSelection();
    return 1;
}

int32_t CClearLayerPortionCommand::Undo()
{
    return PasteBackAndRelease();
}
