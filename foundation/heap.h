#pragma once
#include <cstddef>
#include <cstdint>

// The C heap as the foundation uses it. Every container and string of the foundation takes its
// memory here, so that texts can be released by whoever holds them (editor or plugin) with free(),
// and so that tests can make one allocation fail on purpose to reach the out-of-memory paths.

// malloc/realloc/free. Null on failure; QmRealloc leaves the old block untouched when it fails.
void* QmAlloc(size_t bytes);
void* QmRealloc(void* block, size_t bytes);
void QmFree(void* block);

// Resizes a heap text to exactly n characters (n >= 0): a new zero-filled block of n + 1 bytes holding
// the first n characters of `text` (null for none). On success the old block is freed and `text` set
// to the new one; on failure (negative n, no memory) `text` is left as it was.
bool QmResizeText(char*& text, int32_t n);

// Test seam: after `successes` more successful QmAlloc/QmRealloc calls, the next `failures` calls
// fail (return null) and the heap then behaves normally again. A negative `successes` switches the
// failure off.
void QmHeapFailAfter(long successes, long failures = 1);
// Number of QmAlloc/QmRealloc calls that reached the system heap since the process started.
uint64_t QmHeapAllocationCount();
