/*
 * Keeps a map as an ordered list of fields whose entries refer to their layers by name, and
 * remembers which entry is active. Layers are looked up by name when an entry is activated or
 * asked for, and the one found becomes the global g_activeLayer. Renaming a layer therefore has to
 * go through the entries as well.
 */
#include "mapeditor/tile_map.h"

#include "history/workspace_history.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_selection.h"

#include <algorithm>
#include <cstring>
#include <new>

CTileMap::CTileMap() : m_name("EmptyMap") { Reset(); }

CMapField* CTileMap::GetField(int32_t index) const
{
    return index < 0 ? nullptr : m_fields.Get(static_cast<uint32_t>(index));
}

// The field takes over the map's workspace flag before it is inserted. Position -1 becomes the
// largest uint32_t in the cast.
bool CTileMap::AppendField(CMapField* field, bool owned, int32_t position)
{
    if (field) field->SetPartOfWorkspace(m_partOfWorkspace);
    return m_fields.Insert(field, owned ? 1 : 0, static_cast<uint32_t>(position));
}

void CTileMap::SetPartOfWorkspace(bool part)
{
    m_partOfWorkspace = part;
    for (int32_t f = 0; f < GetFieldCount(); ++f) GetField(f)->SetPartOfWorkspace(part);
}

void CTileMap::Reset()
{
    m_fields.RemoveAll();
    CMapField* field = new (std::nothrow) CMapField();
    // A field the list did not accept still belongs to this function, so it is deleted here.
    if (field && !AppendField(field, true)) delete field;
}

int32_t CTileMap::GetWidthInBlocks() const
{
    int32_t width = 0;
    for (int32_t f = 0; f < GetFieldCount(); ++f) width = std::max(width, GetField(f)->GetWidthInBlocks());
    return width;
}

int32_t CTileMap::GetHeightInBlocks() const
{
    int32_t height = 0;
    for (int32_t f = 0; f < GetFieldCount(); ++f) height = std::max(height, GetField(f)->GetHeightInBlocks());
    return height;
}

bool CTileMap::NamesEntry(int32_t field, int32_t entry) const
{
    const CMapField* f = GetField(field);
    return f && entry >= 0 && entry < f->GetEntryCount();
}

// False has two meanings: the indices name no entry and nothing changed, or the entry is now
// active but its layer was not found, leaving g_activeLayer as it was.
bool CTileMap::SetActiveEntry(int32_t field, int32_t entry)
{
    if (!NamesEntry(field, entry)) return false;
    // The workspace stores which entry is active.
    if (m_partOfWorkspace && (field != m_activeField || entry != m_activeEntry)) MarkWorkspaceModified();
    m_activeField = field;
    m_activeEntry = entry;
    CMapLayer* layer = FindMapLayer(GetField(field)->GetEntry(entry)->GetLayerName());
    if (layer) g_activeLayer = layer;
    return layer != nullptr;
}

// Indices that no longer name an entry fall back to the last entry of the last field: with 3
// fields, the last holding 2 entries, that is (2, 1). Both outputs are written even when the
// result is false, and -1 marks a missing field or entry.
bool CTileMap::GetActiveEntry(int32_t& field, int32_t& entry)
{
    if (!NamesEntry(m_activeField, m_activeEntry)) {
        m_activeField = GetFieldCount() - 1;
        const CMapField* last = GetField(m_activeField);
        m_activeEntry = last ? last->GetEntryCount() - 1 : -1;
    }
    field = m_activeField;
    entry = m_activeEntry;
    if (field == -1 || entry == -1) return false;
    CMapLayer* layer = FindMapLayer(GetField(field)->GetEntry(entry)->GetLayerName());
    if (layer) g_activeLayer = layer;
    return layer != nullptr;
}

CMapFieldEntry* CTileMap::GetActiveEntryObject()
{
    int32_t field = -1, entry = -1;
    return GetActiveEntry(field, entry) ? GetField(field)->GetEntry(entry) : nullptr;
}

// Adds each field using the layer once, in ascending order, after whatever the vector already
// holds.
bool CTileMap::FindLayerUse(const char* layerName, std::vector<int32_t>* fields) const
{
    if (!layerName) return false;
    bool used = false;
    for (int32_t f = 0; f < GetFieldCount(); ++f) {
        const CMapField* field = GetField(f);
        for (int32_t e = 0; e < field->GetEntryCount(); ++e) {
            if (std::strcmp(field->GetEntry(e)->GetLayerName(), layerName) != 0) continue;
            used = true;
            if (fields) fields->push_back(f);
            break;
        }
    }
    return used;
}

void CTileMap::RenameLayerReferences(const char* oldName, const char* newName)
{
    if (!oldName || !newName) return;
    for (int32_t f = 0; f < GetFieldCount(); ++f) {
        CMapField* field = GetField(f);
        for (int32_t e = 0; e < field->GetEntryCount(); ++e) {
            CMapFieldEntry* entry = field->GetEntry(e);
            if (std::strcmp(entry->GetLayerName(), oldName) == 0) entry->layerName.Assign(newName);
        }
    }
}
