#pragma once
#include <cstdint>
#include <vector>

// A chunk of a workspace file that this version does not read (a later version's section, or one
// whose id was damaged). The document keeps it from the open to the next save, which writes it back
// unchanged, so that saving never throws away what the file held.
struct CKeptChunk
{
    uint32_t id = 0;
    std::vector<uint8_t> bytes;

    bool operator==(const CKeptChunk&) const = default;
};
