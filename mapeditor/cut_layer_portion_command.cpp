/*
 * Cuts a rectangle by copying it twice, once into a private layer for Undo and once into the
 * current brush for painting, before emptying it. Undo relies on the private copy alone, so it
 * does not matter what the brush holds by then.
 */
#include "mapeditor/cut_layer_portion_command.h"

#include "foundation/message_service.h"
#include "foundation/string_table.h"
#include "mapeditor/map_brush.h"

#include <new>

CCutLayerPortionCommand::CCutLayerPortionCommand(CMapPage* page, std::string layerName, int32_t left, int32_t top,
                                                 int32_t right, int32_t bottom, int32_t undoable)
    : CLayerPortionCommand(page, "MapEditor : Cut layer portion", std::move(layerName), left, top, right, bottom,
                           undoable)
{
}

int32_t CCutLayerPortionCommand::Execute()
{
    // The code below needs a brush. Undo leaves none, so an Execute after it cuts into slot 0.
    if (!g_currentBrush) SelectBrush(0);
    if (!m_saved) {
        m_saved.reset(new (std::nothrow) CMapLayer());
        if (m_saved && (!m_saved->Resize(Width(), Height(), 0) || !g_currentBrush->Resize(Width(), Height(), 0))) {
            m_saved.reset();
            GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        }
        if (!m_saved) return 0;
    }
    CMapLayer* layer = FindLayer(m_layerName);
    if (!layer) return 0;
    // Both copies must succeed before any cell is emptied.
    if (!CopyBlockInto(*layer, *m_saved) || !CopyBlockInto(*layer, *g_currentBrush)) {
        GetMessageService().ShowString(IDS_CANT_COPY_LAYER);
        return 0;
    }
    if (!EmptyBlock(*layer)) return 0;
    NoteLayerChanged(m_layerName);
    RestoreSelection();
    return 1;
}

int32_t CCutLayerPortionCommand::Undo()
{
    int32_t result = PasteBackAndRelease();
    // The brush is deselected even when the paste failed.
    SelectBrush(-1);
    return result;
}
