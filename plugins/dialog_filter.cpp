/*
 * Rewrites a filter whose parts are separated by bars as a Qt filter whose entries are separated
 * by ";;". The text is split at the bars and read in pairs; each pair has its patterns converted
 * and its description stripped of brackets. Pairs that keep at least one pattern are joined again,
 * and when none does, a catch-all entry is returned.
 */
#include "plugins/dialog_filter.h"

#include <vector>

namespace {

std::vector<std::string> SplitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t bar = text.find(separator); bar != std::string::npos; bar = text.find(separator, start)) {
        parts.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    // What follows the last separator is a part too, even when empty, so the result always has at
    // least one.
    parts.push_back(text.substr(start));
    return parts;
}

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// "*.tmx;*.xml" in Qt's form: space separated, "*.*" meaning every file.
std::string QtPatterns(const std::string& patterns)
{
    std::string result;
    for (const std::string& part : SplitAt(patterns, ';')) {
        const std::string pattern = Trimmed(part);
        if (pattern.empty()) continue;
        if (!result.empty()) result += ' ';
        result += pattern == "*.*" ? "*" : pattern;
    }
    return result;
}

// The description without the bracketed patterns it may end with: Qt reads the patterns from the
// brackets, so they must be the converted ones.
std::string DescriptionAlone(const std::string& description)
{
    std::string text = Trimmed(description);
    if (!text.empty() && text.back() == ')') {
        // Only the last bracket goes: "Maps (old) (*.tmx)" becomes "Maps (old)".
        const size_t open = text.rfind('(');
        if (open != std::string::npos) text = Trimmed(text.substr(0, open));
    }
    return text;
}

} // namespace

std::string ConvertPluginFilter(const char* filter)
{
    std::string result;
    const std::vector<std::string> parts = SplitAt(filter ? filter : "", '|');
    // "A|*.a||" splits into "A", "*.a", "" and "": the second pair has no pattern and is skipped.
    // A last part without a partner is left out.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        const std::string patterns = QtPatterns(parts[i + 1]);
        if (patterns.empty()) continue;
        std::string description = DescriptionAlone(parts[i]);
        // A pair without a description shows its patterns instead, as in "*.tmx (*.tmx)".
        if (description.empty()) description = patterns;
        if (!result.empty()) result += ";;";
        result += description + " (" + patterns + ")";
    }
    return result.empty() ? "All Files (*)" : result;
}
