#pragma once
#include <string>
#include <vector>

// JSON output of the qmtool subcommands.

// A JSON string. Names come from files and may be in any 8-bit encoding: well-formed UTF-8 passes
// through, any other byte is taken as the Latin-1 character of that value.
std::string JsonString(const std::string& text);

// A JSON array of item(element) for every element, in order.
template <typename T, typename F>
std::string JsonArrayOf(const std::vector<T>& items, F&& item)
{
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + item(items[i]);
    return out + "]";
}
