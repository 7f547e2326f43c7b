// One row of a still-frame description: the cells of its keys, read as text,
// number or bool. A key whose column is shorter than the row, or whose cell
// has no value, is absent, and reading an absent key logs nothing.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

class ScriptVariable;

class StillFrameVariableRow {
public:
    // Row 1 is the first cell of each column; 0 or less reads each key's
    // cell under `sf` as the value.
    StillFrameVariableRow(const ScriptVariable& sf, int32_t row) : sf_(sf), row_(row) {}

    // The cell of the key in this row, whatever its type; null when the
    // column is missing or too short.
    const ScriptVariable* cell(const char* key) const;
    // The cell when it holds a value.
    const ScriptVariable* value(const char* key) const;
    bool has(const char* key) const { return value(key) != nullptr; }
    // Non-empty text.
    bool text(const char* key, std::string& out) const;
    bool number(const char* key, float& out) const;
    // A number truncated toward zero, saturated to the integer range.
    bool integer(const char* key, int32_t& out) const;
    bool boolean(const char* key, bool& out) const;

private:
    const ScriptVariable& sf_;
    int32_t row_;
};

} // namespace kv
