/*
 * Keeps a map's layer references in drawing order and measures the map's extent from them. Entries
 * refer to layers by name, so both size methods look each layer up again on every call.
 */
#include "mapeditor/map_field.h"

#include "foundation/message_service.h"
#include "foundation/string_table.h"
#include "history/workspace_history.h"
#include "mapeditor/map_layer_registry.h"

#include <algorithm>
#include <new>

int32_t CMapField::AddEntry(bool visible, int32_t x, int32_t y, const char* layerName, int32_t position)
{
    CMapFieldEntry* entry = new (std::nothrow) CMapFieldEntry();
    // Any failed step leads to the same cleanup; Insert runs last, so the array never holds the
    // deleted entry. Position -1 becomes the largest unsigned value, which lies past the end.
    if (!entry || (layerName && !entry->layerName.Assign(layerName)) ||
        !m_entries.Insert(entry, 1, static_cast<uint32_t>(position))) {
        delete entry;
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return -1;
    }
    entry->visible = visible ? 1 : 0;
    entry->x = x;
    entry->y = y;
    if (m_partOfWorkspace) MarkWorkspaceModified();
    // Asked of the array, because position may have been past the end.
    return static_cast<int32_t>(m_entries.IndexOf(entry));
}

bool CMapField::RemoveEntry(int32_t index)
{
    if (index < 0 || !m_entries.RemoveAt(static_cast<uint32_t>(index))) return false;
    if (m_partOfWorkspace) MarkWorkspaceModified();
    return true;
}

CMapFieldEntry* CMapField::GetEntry(int32_t index) const
{
    return index < 0 ? nullptr : m_entries.Get(static_cast<uint32_t>(index));
}

int32_t CMapField::GetWidthInBlocks() const
{
    int32_t width = 0;
    for (int32_t i = 0; i < GetEntryCount(); ++i) {
        const CMapFieldEntry* entry = GetEntry(i);
        // An x of 20 with a layer 10 blocks wide gives 20 / 8 + 10 = 12; an x of -20 gives 8.
        if (const CMapLayer* layer = FindMapLayer(entry->GetLayerName()))
            width = std::max(width, entry->x / 8 + layer->GetWidth());
    }
    return width;
}

int32_t CMapField::GetHeightInBlocks() const
{
    int32_t height = 0;
    for (int32_t i = 0; i < GetEntryCount(); ++i) {
        const CMapFieldEntry* entry = GetEntry(i);
        if (const CMapLayer* layer = FindMapLayer(entry->GetLayerName()))
            height = std::max(height, entry->y / 8 + layer->GetHeight());
    }
    return height;
}
