// The Error and SysError lines that docs/making-a-game.md names as expected
// in a clean run of a correct game (the rows of its table headed "| Error or
// SysError line |", each line in backticks, `<name>` standing for any text),
// and the lines of a run that none of them fits. The guide's example and the
// sample game are held to that list, so the list cannot drift from the runs.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace kv::test {

inline std::vector<std::string> expectedErrorPatterns(const std::string& guide)
{
    std::vector<std::string> patterns;
    std::istringstream lines(guide);
    bool inTable = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("| Error or SysError line |", 0) == 0) {
            inTable = true;
            continue;
        }
        if (!inTable || line.rfind("|---", 0) == 0)
            continue;
        const size_t open = line.find("| `");
        const size_t close = line.find("` |", open == std::string::npos ? 0 : open + 3);
        if (line.rfind("|", 0) != 0 || open != 0 || close == std::string::npos)
            break;
        patterns.push_back(line.substr(3, close - 3));
    }
    return patterns;
}

// Whether `line` is `pattern` with each <...> standing for any text.
inline bool fitsPattern(const std::string& line, const std::string& pattern)
{
    std::vector<std::string> parts;
    size_t from = 0;
    while (true) {
        const size_t open = pattern.find('<', from);
        const size_t close = open == std::string::npos ? open : pattern.find('>', open);
        if (close == std::string::npos) {
            parts.push_back(pattern.substr(from));
            break;
        }
        parts.push_back(pattern.substr(from, open - from));
        from = close + 1;
    }
    if (parts.size() == 1)
        return line == pattern;
    if (line.rfind(parts.front(), 0) != 0 || line.size() < parts.front().size() + parts.back().size() ||
        line.compare(line.size() - parts.back().size(), parts.back().size(), parts.back()) != 0)
        return false;
    size_t at = parts.front().size();
    const size_t end = line.size() - parts.back().size();
    for (size_t i = 1; i + 1 < parts.size(); ++i) {
        // Each wildcard takes at least one character.
        const size_t found = line.find(parts[i], at + 1);
        if (found == std::string::npos || found + parts[i].size() > end)
            return false;
        at = found + parts[i].size();
    }
    return end > at;
}

inline std::vector<std::string> unexpectedErrors(const std::vector<std::string>& errors,
                                                 const std::vector<std::string>& patterns)
{
    std::vector<std::string> unexpected;
    for (const std::string& error : errors) {
        bool fits = false;
        for (const std::string& pattern : patterns)
            fits = fits || fitsPattern(error, pattern);
        if (!fits)
            unexpected.push_back(error);
    }
    return unexpected;
}

} // namespace kv::test
