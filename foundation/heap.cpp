/*
 * Passes requests to the C library's heap, counts them, and can make chosen ones fail. QmAlloc and
 * QmRealloc consult the same countdown before they count or touch anything, so a forced failure
 * looks to callers like exhausted memory and changes no block.
 */
#include "foundation/heap.h"

#include <cstdlib>
#include <cstring>

namespace {

// Negative is off, positive the number of calls still to succeed, and 0 means that calls fail now.
long g_heapFailCountdown = -1;
long g_heapFailures = 0;
uint64_t g_heapAllocations = 0;

// True when the seam asks this allocation to fail.
bool FailThisAllocation()
{
    if (g_heapFailCountdown < 0) return false;
    if (g_heapFailCountdown > 0) {
        --g_heapFailCountdown;
        return false;
    }
    // After QmHeapFailAfter(2, 1), two calls lower the countdown to 0, and the third fails and
    // switches it off.
    if (--g_heapFailures <= 0) g_heapFailCountdown = -1;
    return true;
}

} // namespace

void* QmAlloc(size_t bytes)
{
    if (FailThisAllocation()) return nullptr;
    ++g_heapAllocations;
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void* QmRealloc(void* block, size_t bytes)
{
    if (FailThisAllocation()) return nullptr;
    ++g_heapAllocations;
    // Asking realloc for 0 bytes could free the block, so 1 is asked for instead.
    return std::realloc(block, bytes == 0 ? 1 : bytes);
}

void QmFree(void* block)
{
    std::free(block);
}

bool QmResizeText(char*& text, int32_t n)
{
    if (n < 0) return false;
    auto buffer = static_cast<char*>(QmAlloc(size_t(n) + 1));
    if (!buffer) return false;
    std::memset(buffer, 0, size_t(n) + 1);
    if (text) std::strncpy(buffer, text, size_t(n));
    QmFree(text);
    text = buffer;
    return true;
}

void QmHeapFailAfter(long successes, long failures)
{
    g_heapFailCountdown = failures > 0 ? successes : -1;
    g_heapFailures = failures;
}

uint64_t QmHeapAllocationCount()
{
    return g_heapAllocations;
}
