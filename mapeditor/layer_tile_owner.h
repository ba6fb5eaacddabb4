#pragma once
#include <cstdint>

// Whoever holds tiles of the shared tile pool (a layer's cached rendering, a map's stacked picture):
// the pool takes a tile back from it through Forget when the budget needs the memory elsewhere.
class CLayerTileOwner
{
public:
    // The tile of level held in slot was taken back: the slot is empty from now on.
    virtual void Forget(uint32_t level, uint32_t slot) = 0;

protected:
    ~CLayerTileOwner() = default;
};
