/*
 * Splits a text at a separator into an exact count of range-checked decimal numbers, stopping at
 * the first part that fails; numbers then holds those read before it.
 */
#include "tools/number_list.h"

#include <cctype>
#include <cstdlib>

bool ParseNumberList(const std::string& text, char separator, size_t count, int32_t minimum, int32_t maximum,
                     std::vector<int32_t>* numbers)
{
    numbers->clear();
    size_t from = 0;
    while (numbers->size() < count) {
        size_t to = text.find(separator, from);
        if (to == std::string::npos) to = text.size();
        const std::string part = text.substr(from, to - from);
        // At most nine characters keep the value inside int32_t, so strtol cannot overflow.
        const bool digits = !part.empty() && part.size() <= 9 &&
                            (std::isdigit(static_cast<unsigned char>(part[0])) || (part[0] == '-' && part.size() > 1));
        for (size_t i = 1; digits && i < part.size(); ++i)
            if (!std::isdigit(static_cast<unsigned char>(part[i]))) return false;
        if (!digits) return false;
        const long value = std::strtol(part.c_str(), nullptr, 10);
        if (value < minimum || value > maximum) return false;
        numbers->push_back(int32_t(value));
        from = to + 1;
        if (to == text.size()) break;
    }
    // With count 2, "3,4" leaves from at 4, one past its size 3; "3,4,5" also leaves 4, but 6 is
    // needed.
    return numbers->size() == count && from == text.size() + 1;
}
