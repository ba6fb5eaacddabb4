/*
 * Resizes a layer and can bring back the cells that the resize cut off. The constructor notes the
 * old size, Execute saves the contents before resizing, and Undo needs both. A successful Undo
 * drops the saved copy, so the next Execute takes a new one.
 */
#include "mapeditor/change_layer_size_command.h"

#include "foundation/message_service.h"
#include "foundation/string_table.h"
#include "mapeditor/map_layer.h"

#include <new>

CChangeLayerSizeCommand::CChangeLayerSizeCommand(CMapPage* page, std::string layerName, int32_t anchor, int32_t width,
                                                 int32_t height, int32_t undoable)
    : CMapEditCommand(page, "MapEditor : Change layer size", undoable), m_layerName(std::move(layerName)),
      m_anchor(anchor), m_newWidth(width), m_newHeight(height)
{
    if (const CMapLayer* layer = FindLayer(m_layerName)) {
        m_oldWidth = layer->GetWidth();
        m_oldHeight = layer->GetHeight();
    }
}

CChangeLayerSizeCommand::~CChangeLayerSizeCommand() = default;

int32_t CChangeLayerSizeCommand::Execute()
{
    CMapLayer* layer = FindLayer(m_layerName);
    if (!layer) return 0;
    // A copy left by an Execute whose resize failed is used again.
    if (!m_saved) {
        m_saved.reset(new (std::nothrow) CMapLayer());
        if (!m_saved) {
            GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
            return 0;
        }
        // The saved layer shares the lines instead of copying them: the resize below copies only
        // the lines it changes.
        if (!m_saved->ShareLines(layer->GetWidth(), layer->GetHeight(), layer->GetLines())) {
            GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
            // A copy that failed to fill must not stay, or the next Execute would take it for a
            // good one.
            m_saved.reset();
            return 0;
        }
    }
    if (!layer->Resize(m_newWidth, m_newHeight, m_anchor)) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return 0;
    }
    NoteLayerChanged(m_layerName);
    NotifySizeChange(m_layerName);
    RestoreSelection();
    return 1;
}

int32_t CChangeLayerSizeCommand::Undo()
{
    CMapLayer* layer = FindLayer(m_layerName);
    if (!layer || !m_saved) return 0;
    // The size comes first so that the copy fits: a 10 x 8 layer cut to 6 x 8 is widened to 10
    // again, then the 10 x 8 copy covers it from cell (0, 0). On failure the copy is kept.
    if (!layer->Resize(m_oldWidth, m_oldHeight, 0) || !layer->Paste(m_saved.get(), 0, 0, 0, 0, -1, -1, false)) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return 0;
    }
    m_saved.reset();
    NoteLayerChanged(m_layerName);
    NotifySizeChange(m_layerName);
    RestoreSelection();
    return 1;
}

void CChangeLayerSizeCommand::ReleaseUndoData()
{
    m_saved.reset();
}
