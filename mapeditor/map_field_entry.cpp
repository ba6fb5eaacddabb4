/*
 * Starts entries without a layer and marks the workspace only when visibility really changes.
 */
#include "mapeditor/map_field_entry.h"

#include "history/workspace_history.h"

CMapFieldEntry::CMapFieldEntry() { layerName.Assign(kNoLayerName); }

void CMapFieldEntry::SetVisible(bool shown)
{
    if ((visible != 0) != shown) MarkWorkspaceModified();
    visible = shown ? 1 : 0;
}
