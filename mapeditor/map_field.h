#pragma once
#include "foundation/owned_ptr_array.h"
#include "mapeditor/map_field_entry.h"

#include <cstdint>

// An ordered, owning list of layer references; later entries are drawn over earlier ones.
class CMapField
{
public:
    CMapField() = default;
    virtual ~CMapField() = default;
    CMapField(const CMapField&) = delete;
    CMapField& operator=(const CMapField&) = delete;

    // Adds an entry with these values, at position (later entries move up) or at the end for -1 or
    // a position past the end. Its index, or -1 with "ERROR : Not enough memory".
    int32_t AddEntry(bool visible, int32_t x, int32_t y, const char* layerName, int32_t position = -1);
    bool RemoveEntry(int32_t index);
    // Null when index is out of range.
    CMapFieldEntry* GetEntry(int32_t index) const;
    int32_t GetEntryCount() const { return static_cast<int32_t>(m_entries.Count()); }

    // The largest x / 8 + layer width (y / 8 + layer height) over the entries whose layer exists,
    // hidden ones included; 0 for none.
    int32_t GetWidthInBlocks() const;
    int32_t GetHeightInBlocks() const;

    // A field of a workspace's map marks the workspace modified when an entry is added or removed;
    // one of a map that only shows something (a layer alone in a view) does not.
    void SetPartOfWorkspace(bool part) { m_partOfWorkspace = part; }

private:
    COwnedPtrArray<CMapFieldEntry> m_entries;
    bool m_partOfWorkspace = true;
};
