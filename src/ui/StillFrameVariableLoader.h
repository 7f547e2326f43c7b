// Builds still-frame items from descriptions held in script variables.
//
// A description is the child "sf" of a variable: each child of "sf" is a
// column named by its key, and row r of key K is the r-th cell of column K;
// the first column's cells count and name the rows. A row describes one
// item (image and mask rectangles, colour, placement in a base resolution,
// events, effects, particles, parent, scrolling) and optionally a text,
// which lives on a companion item "<name>_text" attached to it. A row number
// of 0 or less reads each key's cell under "sf" as the value itself.
//
// The loader keeps no state between calls; the scripts reach it through
// Variable's image_Create and image_Replace once it is installed.
#pragma once

#include <cstdint>
#include <string_view>

namespace kv {

class ScriptVariable;
class StillFrameData;

class StillFrameVariableLoader {
public:
    explicit StillFrameVariableLoader(StillFrameData& layer) : layer_(layer) {}

    // One new item per row, every row tried; true when every row held
    // (an empty description included).
    bool createAll(ScriptVariable& variable);
    // The row whose key (a cell name of the first column) is `element`.
    bool replaceElement(ScriptVariable& variable, std::string_view name, std::string_view element, bool flag);
    // One row applied to the item `name` when it exists, else a new item
    // made from the row. With `flag` false an existing text item is left
    // as it is.
    bool loadRow(ScriptVariable& variable, std::string_view name, int32_t row, bool flag);

private:
    StillFrameData& layer_;
};

// Points Variable's image members at a loader over the layer; none puts
// back the members' "not available" answer.
void installStillFrameVariableLoader(StillFrameData* layer);

} // namespace kv
