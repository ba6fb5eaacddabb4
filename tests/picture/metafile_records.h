#pragma once
// Windows and enhanced metafile records assembled byte by byte, for the metafile tests and the
// metafile benchmark.
#include "tests/picture/picture_test_support.h"

#include <cstdint>
#include <string>
#include <vector>

// A Windows metafile record: size in 16-bit words, function, parameters (in file order), then raw bytes.
inline std::string WmfRecord(uint16_t function, const std::vector<int>& words, const std::string& extra = "")
{
    std::string params;
    for (int w : words) params += Le16(w);
    params += extra;
    if (params.size() % 2) params += '\0';
    return Le32(uint32_t(3 + params.size() / 2)) + Le16(function) + params;
}

// An enhanced metafile record: type, size, 32-bit values, then raw bytes.
inline std::string EmfRecord(uint32_t type, const std::vector<int32_t>& values, const std::string& extra = "")
{
    std::string params;
    for (int32_t v : values) params += Le32(uint32_t(v));
    params += extra;
    while (params.size() % 4) params += '\0';
    return Le32(type) + Le32(uint32_t(8 + params.size())) + params;
}
