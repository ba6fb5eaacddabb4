#pragma once
#include "mapeditor/map_cell.h"
#include "mapeditor/map_edit_command.h"

#include <memory>

// What the four line and column commands share: inserting or deleting one column or line of a
// layer with the matching messages, and keeping the cells of a deleted one for undo.
class CLayerLineColumnCommand : public CMapEditCommand
{
public:
    enum Axis : int32_t { kColumn = 0, kLine = 1 };

    ~CLayerLineColumnCommand() override;
    void ReleaseUndoData() override;

protected:
    CLayerLineColumnCommand(CMapPage* page, std::string name, std::string layerName, Axis axis, int32_t index,
                            int32_t undoable);

    // Columns or lines the layer has.
    int32_t Count(const CMapLayer& layer) const;
    // Inserts an empty column or line at the index (at the end when the index is past it) and
    // remembers where it went; "ERROR : Can't insert column/line" on failure.
    bool InsertAt(CMapLayer& layer);
    // Deletes the column or line at index; "ERROR : Can't delete column/line" on failure.
    bool DeleteAt(CMapLayer& layer, int32_t index);
    // Keeps a copy of the cells of the column or line at the index (nothing to copy when it is
    // outside the layer). False with "ERROR : Not enough memory" when the copy cannot be allocated.
    bool SaveCells(const CMapLayer& layer);
    // Writes the kept cells into the column or line that InsertAt made, as many as fit, and frees
    // them; false when there were none.
    bool WriteBackCells(CMapLayer& layer);
    // Notes the change for the layer's next stroke, tells the panes the layer changed size and
    // selects again what was selected; 1.
    int32_t Finish();

    // The insert commands' Execute: an empty column or line at the index. 0 when the layer is gone
    // or the insertion failed.
    int32_t InsertEmpty();
    // The insert commands' Undo: deletes the column or line InsertEmpty made.
    int32_t DeleteInserted();
    // The delete commands' Undo: inserts the column or line again and writes its kept cells back
    // (without kept cells the new empty one stays, and the result is 0).
    int32_t InsertSaved();

    std::string m_layerName;
    Axis m_axis;
    int32_t m_index;
    int32_t m_insertedAt;
    std::unique_ptr<CMapCell[]> m_saved;
    int32_t m_savedCount = 0;
};
