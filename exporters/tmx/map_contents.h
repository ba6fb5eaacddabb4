#pragma once
#include "plugin_interface.h"

#include <cstdint>
#include <string>
#include <vector>

// One map as the host gives it: its entries in field then entry order, each with the layer it
// places, and its size in blocks as the editor measures it.
class CMapContents
{
public:
    struct Entry
    {
        QmPlugin::CQMLayerInfo layer{};
        bool visible = false;
        int32_t x = 0, y = 0;
    };

    // Reads map index; entries whose layer does not exist are left out. False (with a line on
    // stderr) when the host cannot give the map, a field or an entry, or gives a layer without
    // its lines.
    bool Read(QmPlugin::CQMHost& host, int32_t index);

    const std::string& Name() const { return m_name; }
    const std::vector<Entry>& Entries() const { return m_entries; }
    // The largest extent over the entries of offset / 8 (toward zero) + layer size; 0 without
    // entries.
    int32_t WidthInBlocks() const;
    int32_t HeightInBlocks() const;

private:
    bool ReadField(QmPlugin::CQMHost& host, int32_t field);
    bool Fail(const char* what) const;

    std::string m_name;
    std::vector<Entry> m_entries;
};
