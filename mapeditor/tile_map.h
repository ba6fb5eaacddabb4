#pragma once
#include "foundation/owned_ptr_array.h"
#include "foundation/string_buf.h"
#include "mapeditor/map_field.h"

#include <cstdint>
#include <vector>

// A map: fields that stack references to layers by name. One of its entries is the active one, the
// entry whose layer the user edits; asking a map for it also makes that layer the active layer
// (g_activeLayer).
class CTileMap
{
public:
    // Named "EmptyMap", with one empty field and no active entry.
    CTileMap();
    virtual ~CTileMap() = default;
    CTileMap(const CTileMap&) = delete;
    CTileMap& operator=(const CTileMap&) = delete;

    const char* GetName() const { return m_name.TextOrEmpty(); }
    bool SetName(const char* name) { return m_name.Assign(name ? name : ""); }

    int32_t GetFieldCount() const { return static_cast<int32_t>(m_fields.Count()); }
    // Null when index is out of range.
    CMapField* GetField(int32_t index) const;
    // Adds field at position (-1 or past the end: at the end); false when the list cannot grow.
    bool AppendField(CMapField* field, bool owned, int32_t position = -1);
    // Destroys every field and adds one new empty field; the active pair is kept as it is.
    void Reset();
    // A map of the workspace (the default) marks it modified when what a save would write of it
    // changes; a map that only shows something, such as a view's map of one layer, does not.
    void SetPartOfWorkspace(bool part);

    // The largest width (height) of its fields, in blocks.
    int32_t GetWidthInBlocks() const;
    int32_t GetHeightInBlocks() const;

    // The active pair. When the stored pair no longer names an entry, the last entry of the last
    // field becomes the active one (entry -1 when that field is empty, both -1 without fields). False
    // when either index is -1, else whether the entry's layer exists; when it does, it becomes the
    // active layer.
    bool GetActiveEntry(int32_t& field, int32_t& entry);
    // The entry of the active pair when GetActiveEntry is true, else null.
    CMapFieldEntry* GetActiveEntryObject();
    // False, changing nothing, when the pair names no entry. Otherwise stores it and makes the
    // entry's layer the active layer; the result is whether that layer exists.
    bool SetActiveEntry(int32_t field, int32_t entry);

    // True when an entry names the layer; the index of every field holding one is appended to
    // fields (once per field) when it is given.
    bool FindLayerUse(const char* layerName, std::vector<int32_t>* fields = nullptr) const;
    // Every entry naming oldName (exact comparison) names newName instead.
    void RenameLayerReferences(const char* oldName, const char* newName);

private:
    bool NamesEntry(int32_t field, int32_t entry) const;

    CStringBuf m_name;
    COwnedPtrArray<CMapField> m_fields;
    int32_t m_activeField = -1;
    int32_t m_activeEntry = -1;
    bool m_partOfWorkspace = true;
};
