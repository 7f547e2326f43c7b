/*
 * Turns the fields of screen actions into their binary form, or into the text source that
 * kvactions compiles. The binary path walks screens, actions and names through helpers that share
 * one running total: the bytes so far, or the stream's negative code once a write fails, which
 * ends the walk. The text path reads the same lists but ignores the overriding counts and name
 * lengths, so those affect the binary form only.
 */
#include "kvactions/ActionsFileWriter.h"

#include "core/stream/DataStream.h"
#include "core/stream/MemoryStream.h"

#include <cstdio>

namespace kv::tools {
namespace {

// The grid is 8 blocks of 192 words, one block for 32 columns: 256 / 32 * 192 = 1536, which must
// stay equal to GRID_WORDS.
constexpr int32_t GRID_ROWS = 192;
constexpr int32_t GRID_COLUMNS = 256;

// Writes the value's bytes as they lie in memory, so T has to be a plain type and its exact width
// is part of the format.
template <typename T>
bool put(DataStream& stream, int32_t& total, const T& value)
{
    const int32_t written = stream.write(&value, static_cast<int32_t>(sizeof(T)));
    if (written < 0) {
        total = written;
        return false;
    }
    total += written;
    return true;
}

bool putBytes(DataStream& stream, int32_t& total, const void* bytes, size_t n)
{
    if (n == 0)
        return true;
    const int32_t written = stream.write(bytes, static_cast<int32_t>(n));
    if (written < 0) {
        total = written;
        return false;
    }
    total += written;
    return true;
}

bool putName(DataStream& stream, int32_t& total, const std::string& name, const std::optional<int32_t>& length)
{
    // Only the stored length follows the override: length 3 with the name "abcdef" stores 3 and
    // then all six bytes.
    const auto stored = static_cast<uint16_t>(length.value_or(static_cast<int32_t>(name.size())));
    return put(stream, total, stored) && putBytes(stream, total, name.data(), name.size());
}

bool putAction(DataStream& stream, int32_t& total, const ActionFields& action)
{
    if (!putName(stream, total, action.name, action.nameLength) || !put(stream, total, action.order) ||
        !put(stream, total, action.helpX) || !put(stream, total, action.helpY) || !put(stream, total, action.red) ||
        !put(stream, total, action.green) || !put(stream, total, action.blue))
        return false;
    for (int32_t i = 0; i < ActionFields::GRID_WORDS; ++i) {
        // A short grid is padded with zero words and a long one is cut, so the grid takes 6144
        // bytes whatever the vector's size.
        const uint32_t word = static_cast<size_t>(i) < action.grid.size() ? action.grid[static_cast<size_t>(i)] : 0u;
        if (!put(stream, total, word))
            return false;
    }
    return put(stream, total, action.flags);
}

bool cellSet(const ActionFields& action, int32_t x, int32_t y)
{
    // Cell x 40, y 5 is in block 1: word 1 * 192 + 5 = 197, bit 40 % 32 = 8. A word past a short
    // grid reads as clear.
    const auto word = static_cast<size_t>((x / 32) * GRID_ROWS + y);
    return word < action.grid.size() && (action.grid[word] & (1u << (x % 32))) != 0;
}

} // namespace

void ActionFields::fillCells(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    grid.resize(GRID_WORDS, 0u);
    for (int32_t x = x0; x <= x1; ++x) {
        for (int32_t y = y0; y <= y1; ++y) {
            // Cells outside the grid are skipped, so a rectangle may overhang it; reversed corners
            // set nothing, and cells already set stay set.
            if (x >= 0 && x < GRID_COLUMNS && y >= 0 && y < GRID_ROWS)
                grid[static_cast<size_t>((x / 32) * GRID_ROWS + y)] |= 1u << (x % 32);
        }
    }
}

int32_t writeActionData(DataStream& stream, const ActionDataFields& data)
{
    int32_t total = 0;
    if (!put(stream, total, data.screenCount.value_or(static_cast<int32_t>(data.screens.size()))))
        return total;
    for (const ActionScreenFields& screen : data.screens) {
        if (!putName(stream, total, screen.name, screen.nameLength) ||
            !put(stream, total, screen.actionCount.value_or(static_cast<int32_t>(screen.actions.size()))))
            return total;
        for (const ActionFields& action : screen.actions) {
            if (!putAction(stream, total, action))
                return total;
        }
    }
    return total;
}

std::vector<uint8_t> actionDataBytes(const ActionDataFields& data)
{
    MemoryStream stream;
    // An empty vector means failure, since even data without screens writes its count.
    if (writeActionData(stream, data) < 0)
        return {};
    return std::vector<uint8_t>(stream.data(), stream.data() + stream.size());
}

std::string printActionSource(const ActionDataFields& data)
{
    std::string text;
    char line[160] = {};
    for (const ActionScreenFields& screen : data.screens) {
        text += "screen " + screen.name + "\n";
        for (const ActionFields& action : screen.actions) {
            text += "grid " + action.name + "\n";
            std::snprintf(line, sizeof(line), "order %d\nhelp.x %d\nhelp.y %d\n", static_cast<int>(action.order),
                          static_cast<int>(action.helpX), static_cast<int>(action.helpY));
            text += line;
            // %.9g keeps every float exactly; the C locale is the tools' locale.
            std::snprintf(line, sizeof(line), "color.r %.9g\ncolor.g %.9g\ncolor.b %.9g\n",
                          static_cast<double>(action.red), static_cast<double>(action.green),
                          static_cast<double>(action.blue));
            text += line;
            std::snprintf(line, sizeof(line), "flags %d\n", static_cast<int>(action.flags));
            text += line;
            for (int32_t y = 0; y < GRID_ROWS; ++y) {
                // %02d is a minimum width: rows run d00 to d99, then d100 to d191.
                std::snprintf(line, sizeof(line), "d%02d ", static_cast<int>(y));
                text += line;
                for (int32_t x = 0; x < GRID_COLUMNS; ++x)
                    text += cellSet(action, x, y) ? 'X' : '.';
                text += '\n';
            }
        }
        text += "\n";
    }
    return text;
}

} // namespace kv::tools
