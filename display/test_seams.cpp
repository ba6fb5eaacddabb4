/*
 * Keeps one process-wide record of the failures tests have asked for, which library code consults
 * at its failure points. Asking through Hit also changes the record, because each call uses up the
 * counts that Fail stored. Requests last until they are spent, replaced by a later Fail, or
 * cleared by Reset.
 */
#include "display/test_seams.h"

#include <vector>

namespace {
struct SeamState
{
    int skip = 0;
    int times = 0; // 0: off; negative: always
};

struct Seams
{
    SeamState seams[static_cast<int>(sdm_eSeam::Count)];
    std::vector<std::uint32_t> refusedRedMasks;
    unsigned screenDepth = 0;
};

Seams& State()
{
    static Seams state;
    return state;
}
} // namespace

void sdm_cTestSeams::Fail(sdm_eSeam seam, int times, int skip)
{
    State().seams[static_cast<int>(seam)] = SeamState{skip, times};
}

bool sdm_cTestSeams::Hit(sdm_eSeam seam)
{
    SeamState& s = State().seams[static_cast<int>(seam)];
    if (s.times == 0) return false;
    // With skip 2 and times 1, two hits pass, the third fails and later ones pass.
    if (s.skip > 0) {
        --s.skip;
        return false;
    }
    if (s.times > 0) --s.times;
    return true;
}

void sdm_cTestSeams::RefuseFormat(std::uint32_t redMask)
{
    if (redMask) State().refusedRedMasks.push_back(redMask);
}

bool sdm_cTestSeams::FormatRefused(std::uint32_t redMask)
{
    for (std::uint32_t m : State().refusedRedMasks)
        if (m == redMask) return true;
    return false;
}

void sdm_cTestSeams::PretendScreenDepth(unsigned bitsPerPixel) { State().screenDepth = bitsPerPixel; }

unsigned sdm_cTestSeams::PretendedScreenDepth() { return State().screenDepth; }

void sdm_cTestSeams::Reset() { State() = Seams{}; }
