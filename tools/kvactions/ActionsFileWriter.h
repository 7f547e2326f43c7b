// Writes screen-action data (.as) from fields. Every count and name length is
// written as given, so tests and fuzz seeds can make damaged files as easily
// as sound ones; one left unset is the one the lists and names give.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv {
class DataStream;
class KvSceneActionData;
} // namespace kv

namespace kv::tools {

struct ActionFields {
    static constexpr int32_t GRID_WORDS = 1536;

    std::string name;
    std::optional<int32_t> nameLength; // stored as uint16
    int32_t order = 0;
    int32_t helpX = 0;
    int32_t helpY = 0;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    // Column x, row y is bit x mod 32 of word (x / 32) * 192 + y.
    std::vector<uint32_t> grid = std::vector<uint32_t>(GRID_WORDS, 0u);
    int32_t flags = 0;

    // Sets the cells of the rectangle [x0, x1] x [y0, y1].
    void fillCells(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
};

struct ActionScreenFields {
    std::string name;
    std::optional<int32_t> nameLength; // stored as uint16
    std::vector<ActionFields> actions;
    std::optional<int32_t> actionCount;
};

struct ActionDataFields {
    std::vector<ActionScreenFields> screens;
    std::optional<int32_t> screenCount;
};

// Bytes written, or negative on a failed write.
[[nodiscard]] int32_t writeActionData(DataStream& stream, const ActionDataFields& data);
// The .as bytes of the fields.
std::vector<uint8_t> actionDataBytes(const ActionDataFields& data);

// The text source of the fields (screens and actions in the order given),
// each action with all its lines and its 192 rows.
std::string printActionSource(const ActionDataFields& data);

// Reads a text source with the engine's reader (what it cannot read is
// logged) and writes the .as form to `output`. False, with the reason in
// `error`, when a file cannot be read or written.
[[nodiscard]] bool compileActionSource(const std::string& sourcePath, const std::string& outputPath,
                                       std::string& error);

} // namespace kv::tools
