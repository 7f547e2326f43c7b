// A screen action: a clickable region of a 2D screen, a bit mask over a grid
// of 256 columns by 192 rows covering the 1024 by 768 virtual screen (one
// cell per 4 by 4 units). Its name also ties it to the quest state of an
// object and, for "spr:" names, to the elements of the screen's sprite.
//
// The record is plain data of a fixed 6,300-byte layout, moved byte-wise in
// its screen's array. Column x, row y is bit (x mod 32) of word
// (x / 32) * 192 + y.
//
// Stream form: uint16 name length, the name, order, help.x, help.y, red,
// green, blue, the 1,536 grid words, flags (little-endian, nothing between).
#pragma once

#include "core/container/NamedList.h"
#include "core/util/StringUtils.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace kv {

class DataStream;
class ScreenActionWorld;

struct ScreenActionPoint {
    int32_t x = 0;
    int32_t y = 0;
};

struct ScreenAction {
    static constexpr int32_t GRID_COLUMNS = 256;
    static constexpr int32_t GRID_ROWS = 192;
    static constexpr int32_t GRID_BANDS = GRID_COLUMNS / 32;
    static constexpr int32_t GRID_WORDS = GRID_BANDS * GRID_ROWS;
    // Bit 0 of flags hides the grid in the editor's display; the hit test
    // does not look at it.
    static constexpr int32_t FLAG_GRID_HIDDEN = 0x1;
    // Stored bytes after the name: order, help point, colour, grid, flags.
    static constexpr int32_t STORED_BODY_BYTES = 6172;
    // Stored bytes of an action with an empty name.
    static constexpr int32_t MIN_STORED_BYTES = 2 + STORED_BODY_BYTES;

    char name[NAME_CAPACITY] = {};
    int32_t order = 0;
    ScreenActionPoint help;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    uint32_t grid[GRID_WORDS] = {};
    int32_t flags = 0;

    ScreenAction() = default;
    // An empty action named `text` (cut to 127 characters).
    explicit ScreenAction(const char* text) { copyString128(name, listNameView(text)); }

    // Whether (x, y) lies on the grid.
    static bool onGrid(int32_t x, int32_t y) { return x >= 0 && x < GRID_COLUMNS && y >= 0 && y < GRID_ROWS; }
    static int32_t wordIndex(int32_t x, int32_t y) { return (x / 32) * GRID_ROWS + y; }
    // The grid bit of (x, y); false off the grid.
    bool cell(int32_t x, int32_t y) const
    {
        return onGrid(x, y) && (grid[wordIndex(x, y)] & (1u << (x % 32))) != 0;
    }
    // Sets or clears the grid bit of (x, y); nothing off the grid.
    void setCell(int32_t x, int32_t y, bool set);
    void clearGrid();

    // Whether the action may be hit now. `screen` names the screen, and so
    // its sprite; with no world every action is available.
    bool isAvailable(const char* screen, ScreenActionWorld* world) const;

    // Bytes written, or the first negative result of the stream.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    // Replaces the record. Bytes read, or negative: a stream error, or -1 with
    // a logged error for a name longer than 127 bytes or a record cut short.
    [[nodiscard]] int32_t read(DataStream& stream);
};

static_assert(sizeof(ScreenAction) == 6300, "a screen action record is 6,300 bytes");
static_assert(std::is_trivially_copyable_v<ScreenAction>, "screen actions move as raw bytes");
static_assert(offsetof(ScreenAction, order) == 128 && offsetof(ScreenAction, help) == 132 &&
                  offsetof(ScreenAction, red) == 140 && offsetof(ScreenAction, grid) == 152 &&
                  offsetof(ScreenAction, flags) == 6296,
              "the screen action record keeps its field layout");

// How reading one action of a text source ended.
enum ScreenActionTextResult : int32_t {
    ACTION_TEXT_READ = 0,    // the action is read: keep it
    ACTION_TEXT_SKIPPED = 1, // the block is read but dropped; the screen goes on
    ACTION_TEXT_END = 2,     // no action follows (a "screen" line, another field, the end)
    ACTION_TEXT_BROKEN = 3,  // the action is dropped and the screen's action list ends
};

// The text source of one action: its "grid" line, then order, help.x,
// help.y, color.r, color.g, color.b and flags, then rows d00 to d191 of "X"
// and "." characters. Problems are logged as "[source] line N: message".
[[nodiscard]] ScreenActionTextResult readScreenActionText(DataStream& stream, const std::string& source,
                                                          ScreenAction& action);
// The 192 rows of an action's grid: ACTION_TEXT_READ or ACTION_TEXT_BROKEN.
[[nodiscard]] ScreenActionTextResult readScreenActionGridText(DataStream& stream, const std::string& source,
                                                              ScreenAction& action);

} // namespace kv
