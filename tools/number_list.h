#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Reads exactly count whole numbers written with separator between them, as in "3,4" or "72x90".
// Each must lie in [minimum, maximum]. False for anything else (spaces, signs where the range has
// none, a missing or extra number).
bool ParseNumberList(const std::string& text, char separator, size_t count, int32_t minimum, int32_t maximum,
                     std::vector<int32_t>* numbers);
