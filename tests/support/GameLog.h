// Reading a game's log in tests: its lines without time stamps, its Error
// and SysError lines, and whether lines appear in a given order.
#pragma once

#include "core/file/FilePath.h"
#include "platform/env/Environment.h"

#include <string>
#include <vector>

namespace kv::test {

// The game executable of the build these tests belong to.
inline std::string builtGame()
{
    const FilePath self(platform::executablePath());
    FilePath game(self.join(self.count() - 2));
    game.append(FilePath("src/game"));
    return game.join();
}

// Each line of a log's text, as written (lines end in CR LF).
inline std::vector<std::string> rawLogLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The texts of a log's records, without their stamps and kind labels.
inline std::vector<std::string> logLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (const std::string& line : rawLogLines(text)) {
        const size_t bar = line.find(" | ");
        if (bar != std::string::npos)
            lines.push_back(line.substr(bar + 3));
    }
    return lines;
}

// The texts of a log's Error and SysError records, in order.
inline std::vector<std::string> errorLines(const std::string& text)
{
    std::vector<std::string> errors;
    for (const std::string& line : rawLogLines(text)) {
        for (const std::string label : {" Error    | ", " SysError | "}) {
            const size_t at = line.find(label);
            if (at != std::string::npos) {
                errors.push_back(line.substr(at + label.size()));
                break;
            }
        }
    }
    return errors;
}

// True when `expected` appear in this order among `lines` (others may lie between).
inline bool inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected)
{
    size_t next = 0;
    for (const std::string& line : lines)
        if (next < expected.size() && line == expected[next])
            ++next;
    return next == expected.size();
}

} // namespace kv::test
