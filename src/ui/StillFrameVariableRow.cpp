/*
 * Reads typed values from one row of a description. The typed readers go through value, which
 * builds on cell, so missing columns, short columns and empty cells all look the same to them.
 * They write the output only on success, so a caller can preset it with a default.
 */
#include "ui/StillFrameVariableRow.h"

#include "core/variables/ScriptVariable.h"

#include <cmath>
#include <limits>

namespace kv {

const ScriptVariable* StillFrameVariableRow::cell(const char* key) const
{
    // Keys hold no dots, so the lookup takes exactly one level.
    const ScriptVariable* const column = sf_.find(key);
    if (!column || row_ <= 0)
        return column;
    // Row 3 of a column with two cells is absent, while row 2 reads the cell at index 1.
    return row_ <= column->childCount() ? column->childAt(row_ - 1) : nullptr;
}

const ScriptVariable* StillFrameVariableRow::value(const char* key) const
{
    const ScriptVariable* const found = cell(key);
    return found && found->type() != VARIABLE_EMPTY ? found : nullptr;
}

bool StillFrameVariableRow::text(const char* key, std::string& out) const
{
    const ScriptVariable* const found = value(key);
    if (!found)
        return false;
    std::string read = found->asText();
    // Empty text counts as absent, so it cannot overwrite a preset value.
    if (read.empty())
        return false;
    out = std::move(read);
    return true;
}

bool StillFrameVariableRow::number(const char* key, float& out) const
{
    const ScriptVariable* const found = value(key);
    if (found)
        out = found->asNumber();
    return found != nullptr;
}

bool StillFrameVariableRow::integer(const char* key, int32_t& out) const
{
    float read = 0.0f;
    if (!number(key, read))
        return false;
    // Stored numbers are outside input: NaN and values beyond the range
    // must not reach an undefined conversion.
    constexpr double low = std::numeric_limits<int32_t>::min();
    constexpr double high = std::numeric_limits<int32_t>::max();
    // NaN becomes 0 and still counts as read. 2.7 gives 2, -2.7 gives -2, and 3e9 gives
    // 2147483647, a limit that double holds exactly and float does not.
    const double whole = std::isnan(read) ? 0.0 : std::trunc(static_cast<double>(read));
    out = static_cast<int32_t>(whole < low ? low : whole > high ? high : whole);
    return true;
}

bool StillFrameVariableRow::boolean(const char* key, bool& out) const
{
    const ScriptVariable* const found = value(key);
    if (found)
        out = found->asBool();
    return found != nullptr;
}

} // namespace kv
