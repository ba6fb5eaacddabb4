/*
 * Copies a rectangle of a layer out, empties it and pastes the copy back, all through the layer's
 * own paste. The copy has to be taken before the rectangle is emptied, and it serves a single undo
 * because pasting back destroys it.
 */
#include "mapeditor/layer_portion_command.h"

#include "mapeditor/map_layer.h"

#include <new>

CLayerPortionCommand::CLayerPortionCommand(CMapPage* page, std::string name, std::string layerName, int32_t left,
                                           int32_t top, int32_t right, int32_t bottom, int32_t undoable)
    : CMapEditCommand(page, std::move(name), undoable), m_layerName(std::move(layerName)), m_left(left), m_top(top),
      m_right(right), m_bottom(bottom)
{
}

CLayerPortionCommand::~CLayerPortionCommand() = default;

void CLayerPortionCommand::ReleaseUndoData()
{
    m_saved.reset();
}

bool CLayerPortionCommand::CopyBlockInto(const CMapLayer& layer, CMapLayer& target) const
{
    // The rectangle's corner is the source position here and (0, 0) the destination; the two other
    // pastes go the opposite way. Columns 2 to 5 give a width of 3: columns 2, 3 and 4.
    return target.Paste(&layer, 0, 0, m_left, m_top, Width(), Height(), false);
}

bool CLayerPortionCommand::EmptyBlock(CMapLayer& layer) const
{
    CMapLayer empty;
    if (!empty.Resize(Width(), Height(), 0)) return false;
    return layer.Paste(&empty, m_left, m_top, 0, 0, -1, -1, false);
}

int32_t CLayerPortionCommand::PasteBackAndRelease()
{
    if (!m_saved) return 0;
    int32_t result = 0;
    CMapLayer* layer = FindLayer(m_layerName);
    if (layer && layer->Paste(m_saved.get(), m_left, m_top, 0, 0, -1, -1, false)) {
        NoteLayerChanged(m_layerName);
        RestoreSelection();
        result = 1;
    }
    m_saved.reset();
    return result;
}
