// What the script class Variable does with a cell, apart from the Lua
// plumbing (VariableScriptClass.cpp binds these). Scripts see 1-based child
// indices; Lua texts are 8-bit texts of the engine's code page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

class ScriptVariable;

// Assigning `value` from a script: the cell becomes persistent first; a
// boolean, number or text sets that type ("New cell value has another type"
// is reported when the cell had another type, and the value is set all the
// same); anything else frees a text value and leaves the type.
void assignBool(ScriptVariable& cell, bool value);
void assignNumber(ScriptVariable& cell, float value);
void assignText(ScriptVariable& cell, std::string_view value);
void assignOther(ScriptVariable& cell);

// "array": 1 wide, as high as its children; "2d-array": a column per child,
// as high as the first column; other types 0.
int32_t variableWidth(const ScriptVariable& cell);
int32_t variableHeight(const ScriptVariable& cell);

// Each appends to the cell's value as wide text and leaves a "wstring"; none
// makes the cell persistent.
void appendInteger(ScriptVariable& cell, int32_t value);
// With 1 to 20 decimals, a point and that many; with 0 (or fewer) the
// integer part. More than 20 decimals are cut to 20.
void appendNumber(ScriptVariable& cell, double value, int32_t decimals);
void appendText(ScriptVariable& cell, std::string_view text);
// The other cell's wide text, or " <<NULL>> " for none.
void appendCell(ScriptVariable& cell, const ScriptVariable* other);

// The overloads of `test`; none reports.
bool testIndex(const ScriptVariable& cell, int32_t index);
bool testIndexCount(const ScriptVariable& cell, int32_t index, int32_t count);
bool testIndexPath(const ScriptVariable& cell, int32_t index, std::string_view path);
bool testPathCount(const ScriptVariable& cell, std::string_view path, int32_t count);
bool testPathPath(const ScriptVariable& cell, std::string_view path, std::string_view path2);

// The two-step overloads of `get`; a failed first step also reports "Script
// variable child has NULL PTR".
ScriptVariable* getIndexIndex(ScriptVariable& cell, int32_t index, int32_t index2);
ScriptVariable* getPathIndex(ScriptVariable& cell, std::string_view path, int32_t index);
ScriptVariable* getPathPath(ScriptVariable& cell, std::string_view path, std::string_view path2);
ScriptVariable* getIndexPath(ScriptVariable& cell, int32_t index, std::string_view path);

// The first index from `first` to `last` (1-based, inclusive) whose child
// reads as the text (byte for byte) or the number; 0 when none. An index
// outside the children is reported once at each end of the range and the
// walk goes on inside it.
int32_t indexByText(ScriptVariable& cell, std::string_view text, int32_t first, int32_t last);
int32_t indexByNumber(ScriptVariable& cell, float number, int32_t first, int32_t last);

// Gives `target` this cell's type and value; name, children and flags stay.
// Types without a value are refused (logged).
void copyValue(const ScriptVariable& cell, ScriptVariable& target);

} // namespace kv
