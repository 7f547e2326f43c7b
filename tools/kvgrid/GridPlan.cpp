// The floor plan's text.
#include "kvgrid/GridPlan.h"

#include "common/SourceWords.h"

#include <charconv>
#include <sstream>

namespace kv::tools {
namespace {

// True only when the whole word is a number: "3x" stops early and fails. The type's range is
// checked too, so a number too large for int32 is refused.
bool parseInt(const std::string& word, int32_t& value)
{
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc() && end == word.data() + word.size();
}

std::vector<std::string> splitWords(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// A map line holds only cell characters; a statement always has a word of
// other letters first.
bool isMapLine(const std::string& line)
{
    // Blanks count as cell characters, so a line of spaces is a map row without cells.
    return line.find_first_not_of(".x- ") == std::string::npos;
}

// Handles the words after "damage" and returns "" or the problem. A wrong number of words falls
// through to the last message, which lists all the forms.
std::string parseDamage(const std::vector<std::string>& words, GridPlan& out)
{
    // The conditional yields a temporary string, and binding it to this const reference keeps it
    // alive until the function returns.
    const std::string& what = words.size() > 1 ? words[1] : std::string();
    if (what == "rows" && words.size() == 3) {
        int32_t count = 0;
        if (!parseInt(words[2], count))
            return "a row count must be a whole number";
        // Stored without a range check, since a damaged file may well state a negative or far too
        // large count.
        out.file.rowCount = count;
        return "";
    }
    if (what == "cells" && words.size() == 4) {
        int32_t row = 0;
        int32_t count = 0;
        if (!parseInt(words[2], row) || !parseInt(words[3], count))
            return "a row and a cell count must be whole numbers";
        out.file.cellCounts.emplace_back(row, count);
        return "";
    }
    if (what == "cellsize" && words.size() == 3) {
        float size = 0.0f;
        if (!parseFloat(words[2], size))
            return "a cell size must be a number";
        out.file.cellSize = size;
        return "";
    }
    if (what == "link" && words.size() == 7) {
        int32_t values[5] = {};
        for (int32_t i = 0; i < 5; ++i)
            if (!parseInt(words[static_cast<size_t>(i) + 2], values[i]))
                return "a link takes five whole numbers";
        // Tested before the casts below, which would silently cut larger numbers down to 16 or 8
        // bits.
        if (values[2] < INT16_MIN || values[2] > INT16_MAX || values[3] < INT16_MIN || values[3] > INT16_MAX ||
            values[4] < 0 || values[4] > 255)
            return "links are 16-bit numbers and side steps a byte";
        out.links.push_back({values[0], values[1], static_cast<int16_t>(values[2]), static_cast<int16_t>(values[3]),
            static_cast<uint8_t>(values[4])});
        return "";
    }
    return "damage takes rows N, cells ROW N, cellsize SIZE or link ROW INDEX PREV NEXT SIDES";
}

} // namespace

// Reads the plan line by line and stops at the first error. `level` is null until the first level
// statement and from then on points at the latest one, so other statements may stand between its
// map lines.
std::string parseGridPlan(const std::string& text, GridPlan& out)
{
    out = {};
    std::istringstream in(text);
    std::string line;
    int32_t number = 0;
    GridPlanLevel* level = nullptr;
    while (std::getline(in, line)) {
        ++number;
        // Without this, files with CRLF line ends would fail the map line test.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '#')
            continue;
        // Tested before the line is split into words, because the blanks in a map line hold column
        // positions. An empty line is skipped and adds no row, so a row without cells needs at
        // least a '-' or a space.
        if (level && !line.empty() && isMapLine(line)) {
            level->lines.push_back(line);
            continue;
        }
        const std::vector<std::string> words = splitWords(line);
        if (words.empty())
            continue;
        const std::string& key = words[0];
        std::string error;
        if (key == "cell" && words.size() == 2) {
            // Written as a negated comparison so that NaN is refused too.
            if (!parseFloat(words[1], out.cellSize) || !(out.cellSize > 0.0f))
                error = "a cell size must be a number above 0";
        } else if (key == "origin" && words.size() == 3) {
            if (!parseInt(words[1], out.columnOrigin) || !parseInt(words[2], out.rowOrigin))
                error = "an origin is a column and a row, whole numbers";
        } else if (key == "heights" && words.size() == 3) {
            float base = 0.0f;
            float range = 0.0f;
            if (!parseFloat(words[1], base) || !parseFloat(words[2], range))
                error = "heights are a base and a range";
            out.heights = std::make_pair(base, range);
        } else if (key == "step" && words.size() == 2) {
            if (!parseFloat(words[1], out.step))
                error = "a step must be a number";
        } else if (key == "level" && words.size() == 2) {
            // Adding a level may move the vector's storage, so the pointer is taken anew each time
            // and nothing else here adds levels.
            level = &out.levels.emplace_back();
            if (!parseFloat(words[1], level->height))
                error = "a level's height must be a number";
        } else if (key == "damage") {
            error = parseDamage(words, out);
        } else {
            error = level ? "not a map line nor a statement: [" + line + "]" : "unknown statement [" + key + "]";
        }
        if (!error.empty())
            return lineError(number, error);
    }
    // buildPathGrid takes the first level without checking, so this test is what lets it do so.
    if (out.levels.empty())
        return "the plan has no level";
    return "";
}

} // namespace kv::tools
