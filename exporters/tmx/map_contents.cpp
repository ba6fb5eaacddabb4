/*
 * Copies one map out of the host: its name first, because each request for a field or an entry
 * passes that name, then the entries field by field. Every kept entry has had its layer's line
 * pointers checked, so users of Entries can index them directly. The size isn't stored but worked
 * out from the entries on each call, so it means something only after a successful Read.
 */
#include "map_contents.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

// A layer of height 0 passes without a line table, and one of width 0 without line pointers, as
// neither has a cell to read.
bool HasLines(const QmPlugin::CQMLayerInfo& layer)
{
    if (layer.width < 0 || layer.height < 0 || (layer.height > 0 && !layer.lines)) return false;
    for (int32_t line = 0; layer.width > 0 && line < layer.height; ++line)
        if (!layer.lines[line]) return false;
    return true;
}

// offset / 8 (toward zero, as the editor divides) + size, kept inside 32 bits.
int32_t Extent(int32_t offset, int32_t size)
{
    // Offset -12 with size 10 gives -1 + 10 = 9; offset 20 gives 2 + 10 = 12.
    return int32_t(std::min<int64_t>(int64_t(offset / 8) + size, INT32_MAX));
}

} // namespace

bool CMapContents::Read(QmPlugin::CQMHost& host, int32_t index)
{
    QmPlugin::CQMMapInfo map{};
    if (!host.GetMapInfo(index, &map) || !map.name.Text()) {
        std::fprintf(stderr, "Tiled map exporter: map %d can't be read\n", index);
        return false;
    }
    m_name = map.name.Text();
    for (int32_t field = 0; field < map.fieldCount; ++field)
        if (!ReadField(host, field)) return false;
    return true;
}

bool CMapContents::ReadField(QmPlugin::CQMHost& host, int32_t field)
{
    int32_t count = 0;
    if (!host.GetFieldEntryCount({QmPlugin::CNameString(m_name.c_str()), field, &count}))
        return Fail("a field");
    for (int32_t e = 0; e < count; ++e) {
        QmPlugin::CQMEntryInfo info{};
        if (!host.GetFieldEntryInfo({QmPlugin::CNameString(m_name.c_str()), field, e, &info}))
            return Fail("an entry");
        Entry entry;
        // A missing layer skips this entry alone; the other failures end the whole read.
        if (!host.GetLayerInfoByName(&info.layerName, &entry.layer)) continue;
        if (!HasLines(entry.layer)) return Fail("a layer");
        entry.visible = info.visible != 0;
        entry.x = info.x;
        entry.y = info.y;
        m_entries.push_back(entry);
    }
    return true;
}

bool CMapContents::Fail(const char* what) const
{
    std::fprintf(stderr, "Tiled map exporter: %s of map %s can't be read\n", what, m_name.c_str());
    return false;
}

int32_t CMapContents::WidthInBlocks() const
{
    int32_t width = 0;
    for (const Entry& entry : m_entries) width = std::max(width, Extent(entry.x, entry.layer.width));
    return width;
}

int32_t CMapContents::HeightInBlocks() const
{
    int32_t height = 0;
    for (const Entry& entry : m_entries) height = std::max(height, Extent(entry.y, entry.layer.height));
    return height;
}
