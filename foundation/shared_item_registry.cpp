/*
 * Keeps a process-wide array of item pointers and a count of animations, and deletes the items
 * when that count drops to zero. Registering an item hands it to the array for deletion. The
 * globals have no lock, so calls must not overlap between threads.
 */
#include "foundation/shared_item_registry.h"

#include "foundation/heap.h"
#include "foundation/message_service.h"
#include "foundation/string_table.h"

namespace {

CSharedItem** g_sharedItems = nullptr;
uint32_t g_sharedItemCount = 0;
uint32_t g_animationInstances = 0;

} // namespace

bool RegisterSharedItem(CSharedItem* item)
{
    // A second entry for the same item would make FreeSharedItems delete it twice.
    if (!item || IsSharedItemRegistered(item)) return true;
    // Held apart from g_sharedItems so that a failure does not lose the existing list.
    auto grown = static_cast<CSharedItem**>(QmRealloc(g_sharedItems, (g_sharedItemCount + 1) * sizeof(CSharedItem*)));
    if (!grown) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return false;
    }
    g_sharedItems = grown;
    g_sharedItems[g_sharedItemCount++] = item;
    return true;
}

bool IsSharedItemRegistered(const CSharedItem* item)
{
    for (uint32_t i = 0; i < g_sharedItemCount; ++i)
        if (g_sharedItems[i] == item) return true;
    return false;
}

uint32_t SharedItemCount()
{
    return g_sharedItemCount;
}

void FreeSharedItems()
{
    // Detach the list first so a destructor that looks at the registry sees it empty.
    CSharedItem** items = g_sharedItems;
    uint32_t count = g_sharedItemCount;
    g_sharedItems = nullptr;
    g_sharedItemCount = 0;
    for (uint32_t i = 0; i < count; ++i) delete items[i];
    QmFree(items);
}

void AddAnimationInstance()
{
    ++g_animationInstances;
}

void ReleaseAnimationInstance()
{
    // Decrementing 0 would wrap to 4294967295.
    if (g_animationInstances == 0) return;
    if (--g_animationInstances == 0) FreeSharedItems();
}

uint32_t AnimationInstanceCount()
{
    return g_animationInstances;
}
