/*
 * Inserts or deletes one column or line of a layer and keeps the cells of a deleted one, so that
 * the commands built on it can undo and redo. An insertion records where it really landed, and
 * both the later deletion and the writing back of kept cells use that position. Cells have to be
 * saved before the deletion, since the undo has no other source for them. The layer is looked up
 * by name on each run, so no pointer to it is held between an execute and its undo.
 */
#include "mapeditor/layer_line_column_command.h"

#include "foundation/message_service.h"
#include "foundation/string_table.h"
#include "mapeditor/map_layer.h"

#include <algorithm>
#include <new>

CLayerLineColumnCommand::CLayerLineColumnCommand(CMapPage* page, std::string name, std::string layerName, Axis axis,
                                                 int32_t index, int32_t undoable)
    : CMapEditCommand(page, std::move(name), undoable), m_layerName(std::move(layerName)), m_axis(axis),
      m_index(index), m_insertedAt(index)
{
}

CLayerLineColumnCommand::~CLayerLineColumnCommand() = default;

void CLayerLineColumnCommand::ReleaseUndoData()
{
    m_saved.reset();
    m_savedCount = 0;
}

int32_t CLayerLineColumnCommand::Count(const CMapLayer& layer) const
{
    return m_axis == kColumn ? layer.GetWidth() : layer.GetHeight();
}

bool CLayerLineColumnCommand::InsertAt(CMapLayer& layer)
{
    // Taken before the insertion, which changes the count. With 10 columns, an index of 3 is
    // remembered as 3, while -1 or 25 is remembered as 10, the place of the new last column.
    const int32_t count = Count(layer);
    const int32_t at = m_index < 0 || m_index >= count ? count : m_index;
    const bool inserted = m_axis == kColumn ? layer.InsertColumn(m_index) : layer.InsertLine(m_index);
    if (!inserted) {
        GetMessageService().ShowString(m_axis == kColumn ? IDS_CANT_INSERT_COLUMN : IDS_CANT_INSERT_LINE);
        return false;
    }
    // Set only after success, so a failed insertion leaves the earlier position in place.
    m_insertedAt = at;
    return true;
}

// The index is a parameter because undoing an insertion deletes at m_insertedAt, which differs
// from m_index when the new column or line went to the end.
bool CLayerLineColumnCommand::DeleteAt(CMapLayer& layer, int32_t index)
{
    const bool deleted = m_axis == kColumn ? layer.DeleteColumn(index) : layer.DeleteLine(index);
    if (!deleted) {
        GetMessageService().ShowString(m_axis == kColumn ? IDS_CANT_DELETE_COLUMN : IDS_CANT_DELETE_LINE);
        return false;
    }
    return true;
}

bool CLayerLineColumnCommand::SaveCells(const CMapLayer& layer)
{
    // Sized for the layer as it is now: a redo may meet a layer whose size changed since.
    const int32_t cells = m_axis == kColumn ? layer.GetHeight() : layer.GetWidth();
    // The length runs across the other axis: a column of a layer 20 wide and 15 high needs 15
    // cells. The minimum of one keeps the array size valid for a layer without cells.
    m_saved.reset(new (std::nothrow) CMapCell[size_t(std::max(cells, 1))]);
    m_savedCount = m_saved ? cells : 0;
    if (!m_saved) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return false;
    }
    if (m_index < 0 || m_index >= Count(layer)) return true;
    for (int32_t i = 0; i < cells; ++i) {
        m_saved[size_t(i)] = m_axis == kColumn ? layer.GetLine(i)[m_index] : layer.GetLine(m_index)[i];
    }
    return true;
}

bool CLayerLineColumnCommand::WriteBackCells(CMapLayer& layer)
{
    if (!m_saved) return false;
    // GetLine is null only when a shared line cannot be copied (the layer said so); the cells of
    // such a line stay empty.
    if (m_axis == kColumn) {
        // The layer may have another height than when the cells were saved. With 20 kept cells and
        // 15 lines, only the first 15 are written; with 25 lines, the last 5 keep what the
        // insertion gave them.
        const int32_t lines = std::min(m_savedCount, layer.GetHeight());
        for (int32_t l = 0; l < lines; ++l)
            if (CMapCell* cells = layer.GetLine(l)) cells[m_insertedAt] = m_saved[size_t(l)];
    } else if (CMapCell* cells = layer.GetLine(m_insertedAt)) {
        std::copy_n(m_saved.get(), std::min(m_savedCount, layer.GetWidth()), cells);
    }
    layer.MarkAllDirty();
    // The copy serves one undo only; the next deletion has to save its cells again.
    ReleaseUndoData();
    return true;
}

int32_t CLayerLineColumnCommand::Finish()
{
    NoteLayerChanged(m_layerName);
    NotifySizeChange(m_layerName);
    RestoreSelection();
    return 1;
}

int32_t CLayerLineColumnCommand::InsertEmpty()
{
    CMapLayer* layer = FindLayer(m_layerName);
    if (!layer || !InsertAt(*layer)) return 0;
    return Finish();
}

int32_t CLayerLineColumnCommand::DeleteInserted()
{
    CMapLayer* layer = FindLayer(m_layerName);
    if (!layer || !DeleteAt(*layer, m_insertedAt)) return 0;
    return Finish();
}

int32_t CLayerLineColumnCommand::InsertSaved()
{
    CMapLayer* layer = FindLayer(m_layerName);
    if (!layer || !InsertAt(*layer)) return 0;
    if (!WriteBackCells(*layer)) return 0;
    return Finish();
}
