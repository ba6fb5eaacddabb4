/*
 * Keeps objects in numbered slots, where std::monostate marks a free one. m_firstFree is a lower
 * bound for the lowest free slot: add searches upwards from it and remove lowers it. Filling a
 * slot by put cannot break that bound, so put leaves it alone.
 */
#include "picture/metafile_object_table.h"

#include "picture/reader_support.h"
#include "picture/text_exception.h"

#include <algorithm>

size_t CMetafileObjectTable::add(MetafileObject object)
{
    size_t index = m_firstFree;
    while (index < m_slots.size() && !std::holds_alternative<std::monostate>(m_slots[index])) ++index;
    if (index >= kMaxEntries) throw PictureReading::Corrupt("WMF", "more objects than a metafile can address.");
    if (index == m_slots.size()) m_slots.emplace_back();
    m_slots[index] = std::move(object);
    // Every slot up to index is now taken.
    m_firstFree = index + 1;
    return index;
}

bool CMetafileObjectTable::put(uint32_t index, MetafileObject object)
{
    if (index >= kMaxEntries) return false;
    if (index >= m_slots.size()) m_slots.resize(size_t(index) + 1);
    m_slots[index] = std::move(object);
    return true;
}

const MetafileObject* CMetafileObjectTable::get(uint32_t index) const
{
    if (index >= m_slots.size()) return nullptr;
    return std::get_if<MetafileObject>(&m_slots[index]);
}

void CMetafileObjectTable::remove(uint32_t index)
{
    if (index >= m_slots.size()) return;
    m_slots[index] = std::monostate{};
    m_firstFree = std::min(m_firstFree, size_t(index));
}
