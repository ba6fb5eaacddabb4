#include "display/surface_memory.h"

#include <sys/mman.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define QM_SURFACE_MEMORY_FROM_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_SURFACE_MEMORY_FROM_MALLOC 1
#endif
#endif

namespace {

std::size_t RoundUp(std::size_t value, std::size_t to) { return (value + to - 1) / to * to; }

void* FromMalloc(std::size_t bytes) { return std::aligned_alloc(64, RoundUp(bytes, 64)); }

#if !defined(QM_SURFACE_MEMORY_FROM_MALLOC)

// bytes (whole huge pages) on a huge page boundary, marked for huge pages; null when mapping fails.
// The mark is advice: where the kernel gives no huge pages the memory is ordinary.
void* MapHuge(std::size_t bytes)
{
    const std::size_t length = bytes + CSurfaceMemory::kHugePage;
    void* raw = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = RoundUp(start, CSurfaceMemory::kHugePage);
    if (aligned > start) ::munmap(raw, aligned - start);
    if (start + length > aligned + bytes) ::munmap(reinterpret_cast<void*>(aligned + bytes), start + length - aligned - bytes);
    ::madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

// The slabs of every pooled size: a slab is one huge page cut into blocks of one size.
class CSlabs
{
public:
    void* Take(std::size_t block)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Slab*>& open = m_open[SizeIndex(block)];
        if (open.empty()) {
            Slab* slab = NewSlab(block);
            if (!slab) return nullptr;
            open.push_back(slab);
        }
        Slab& slab = *open.back();
        if (slab.free.size() == Capacity(slab)) --m_empty;
        const std::uint16_t index = slab.free.back();
        slab.free.pop_back();
        if (slab.free.empty()) open.pop_back();
        return slab.base + std::size_t(index) * slab.block;
    }

    void Give(void* pointer)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(pointer);
        const auto found = m_slabs.find(address & ~(CSurfaceMemory::kHugePage - 1));
        if (found == m_slabs.end()) return;
        Slab& slab = found->second;
        std::vector<Slab*>& open = m_open[SizeIndex(slab.block)];
        if (slab.free.empty()) open.push_back(&slab);
        slab.free.push_back(std::uint16_t((address - reinterpret_cast<std::uintptr_t>(slab.base)) / slab.block));
        if (slab.free.size() < Capacity(slab)) return;
        // Empty: kept for the next blocks while there are few empty slabs (a view dropping its
        // tiles and drawing new ones would otherwise have the system clear them again), else
        // given back.
        if (++m_empty <= kMostEmpty) return;
        --m_empty;
        std::erase(open, &slab);
        ::munmap(slab.base, CSurfaceMemory::kHugePage);
        m_slabs.erase(found);
    }

private:
    struct Slab
    {
        std::uint8_t* base = nullptr;
        std::size_t block = 0;
        std::vector<std::uint16_t> free; // indices of the blocks not handed out
    };

    // Empty slabs kept at most: 64 MB.
    static constexpr std::size_t kMostEmpty = 32;

    static std::size_t Capacity(const Slab& slab) { return CSurfaceMemory::kHugePage / slab.block; }

    static std::size_t SizeIndex(std::size_t block)
    {
        return std::size_t(std::countr_zero(block) - std::countr_zero(CSurfaceMemory::kSmallestPooled));
    }

    Slab* NewSlab(std::size_t block)
    {
        void* base = MapHuge(CSurfaceMemory::kHugePage);
        if (!base) return nullptr;
        Slab& slab = m_slabs[reinterpret_cast<std::uintptr_t>(base)];
        slab.base = static_cast<std::uint8_t*>(base);
        slab.block = block;
        // Handed out from the start of the slab.
        for (std::size_t i = CSurfaceMemory::kHugePage / block; i-- > 0;) slab.free.push_back(std::uint16_t(i));
        ++m_empty;
        return &slab;
    }

    std::mutex m_mutex;
    std::unordered_map<std::uintptr_t, Slab> m_slabs; // by base; nodes stay where they are
    std::vector<Slab*> m_open[5];                     // per size, the slabs with a free block
    std::size_t m_empty = 0;                          // slabs with no block handed out
};

CSlabs& Slabs()
{
    // Never destroyed: surfaces may outlive every static object.
    static CSlabs* slabs = new CSlabs;
    return *slabs;
}
#endif

} // namespace

void* CSurfaceMemory::Allocate(std::size_t bytes)
{
    if (bytes < kSmallestPooled) return FromMalloc(bytes);
#if defined(QM_SURFACE_MEMORY_FROM_MALLOC)
    // The address sanitizer watches memory it hands out itself: the same alignments, from it.
    const std::size_t alignment = bytes > kLargestPooled ? kHugePage : std::bit_ceil(bytes);
    return std::aligned_alloc(alignment, RoundUp(bytes, alignment));
#else
    if (bytes > kLargestPooled) return MapHuge(RoundUp(bytes, kHugePage));
    return Slabs().Take(std::bit_ceil(bytes));
#endif
}

void CSurfaceMemory::Free(void* block, std::size_t bytes)
{
    if (!block) return;
#if defined(QM_SURFACE_MEMORY_FROM_MALLOC)
    (void)bytes;
    std::free(block);
#else
    if (bytes < kSmallestPooled)
        std::free(block);
    else if (bytes > kLargestPooled)
        ::munmap(block, RoundUp(bytes, kHugePage));
    else
        Slabs().Give(block);
#endif
}
