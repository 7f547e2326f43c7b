/*
 * Carries out the script operations on a cell after the Lua arguments have been converted:
 * assigning, appending, measuring, searching and copying. Script indices start at 1 and childAt at
 * 0, so direct accesses subtract one after a range check. The test functions stay quiet by
 * checking bounds and using find and test, whereas the get functions go through child and get,
 * which report a miss themselves.
 */
#include "core/variables/VariableMembers.h"

#include "core/log/Logger.h"
#include "core/util/TextEncoding.h"
#include "core/variables/NumberText.h"
#include "core/variables/ScriptVariable.h"

#include <algorithm>
#include <string>

namespace kv {
namespace {

constexpr const char* TYPE_CHANGED = "New cell value has another type";

void appendWide(ScriptVariable& cell, std::string_view text)
{
    std::u16string value = cell.asWideText();
    // Empty text needs no conversion, yet the cell is still rewritten below as wide text.
    if (!text.empty())
        value += multiByteToWide(text);
    cell.setWideText(value);
}

// Returns null after reporting, so the two-step getters can use it as the other branch of their
// conditional.
ScriptVariable* firstStepFailed(ScriptVariable& cell)
{
    ScriptVariable::reportError(&cell, "Script variable child has NULL PTR");
    return nullptr;
}

// Walks the children from `first` to `last`; an index outside them is
// reported once at each end (as ScriptVariable::child reports it).
template <typename Matches>
int32_t findIndex(ScriptVariable& cell, int32_t first, int32_t last, Matches matches)
{
    // A reversed range gives 0 without any report.
    if (first > last)
        return 0;
    if (first < 1) {
        // Called for its report alone. With first -3, last 2 and five children, -3 is reported
        // once and then children 1 and 2 are examined.
        cell.child(first);
        first = 1;
    }
    const int32_t count = cell.childCount();
    for (int32_t index = first; index <= last; ++index) {
        // Stops at the first index past the end: with 3 children and last 1000, index 4 is
        // reported and nothing further is tried.
        if (index > count) {
            cell.child(index);
            return 0;
        }
        if (matches(*cell.childAt(index - 1)))
            return index;
    }
    return 0;
}

} // namespace

void assignBool(ScriptVariable& cell, bool value)
{
    // Set before the type check, so an assignment that changes the type still makes the cell
    // persistent.
    cell.setPersistent(true);
    if (cell.type() != VARIABLE_BOOLEAN)
        ScriptVariable::reportError(&cell, "%s", TYPE_CHANGED);
    cell.setBool(value);
}

void assignNumber(ScriptVariable& cell, float value)
{
    cell.setPersistent(true);
    if (cell.type() != VARIABLE_NUMBER)
        logger().scriptError("%s", TYPE_CHANGED);
    cell.setNumber(value);
}

void assignText(ScriptVariable& cell, std::string_view value)
{
    cell.setPersistent(true);
    if (cell.type() != VARIABLE_STRING)
        ScriptVariable::reportError(&cell, "%s", TYPE_CHANGED);
    cell.setText(value);
}

void assignOther(ScriptVariable& cell)
{
    cell.setPersistent(true);
    cell.clearText();
}

int32_t variableWidth(const ScriptVariable& cell)
{
    switch (cell.type()) {
    case VARIABLE_ARRAY: return 1;
    case VARIABLE_2D_ARRAY: return cell.childCount();
    default: return 0;
    }
}

int32_t variableHeight(const ScriptVariable& cell)
{
    switch (cell.type()) {
    case VARIABLE_ARRAY: return cell.childCount();
    // The first column stands for them all, so columns of 3 and 5 rows give 3. The count check
    // keeps childAt(0) from being asked of a cell without columns.
    case VARIABLE_2D_ARRAY: return cell.childCount() > 0 ? cell.childAt(0)->childCount() : 0;
    default: return 0;
    }
}

void appendInteger(ScriptVariable& cell, int32_t value)
{
    appendWide(cell, std::to_string(value));
}

void appendNumber(ScriptVariable& cell, double value, int32_t decimals)
{
    // With no decimals 2.9 appends "2"; with two, 1.5 appends "1.50".
    if (decimals <= 0)
        appendWide(cell, std::to_string(truncateToInt32(value)));
    else
        appendWide(cell, formatFixed(value, std::min(decimals, 20)));
}

void appendText(ScriptVariable& cell, std::string_view text)
{
    appendWide(cell, text);
}

void appendCell(ScriptVariable& cell, const ScriptVariable* other)
{
    if (!other) {
        appendWide(cell, " <<NULL>> ");
        return;
    }
    // The value is built in a separate string before the cell is written, so a cell can be
    // appended to itself: "abc" becomes "abcabc". Both sides stay wide, which avoids a trip
    // through 8-bit text.
    std::u16string value = cell.asWideText();
    value += other->asWideText();
    cell.setWideText(value);
}

bool testIndex(const ScriptVariable& cell, int32_t index)
{
    return index >= 1 && index <= cell.childCount();
}

bool testIndexCount(const ScriptVariable& cell, int32_t index, int32_t count)
{
    // The index test comes first because childAt relies on it. A count of 0 or less gives false
    // even when the child exists.
    return testIndex(cell, index) && count >= 1 && cell.childAt(index - 1)->childCount() >= count;
}

bool testIndexPath(const ScriptVariable& cell, int32_t index, std::string_view path)
{
    return testIndex(cell, index) && cell.childAt(index - 1)->test(path);
}

bool testPathCount(const ScriptVariable& cell, std::string_view path, int32_t count)
{
    const ScriptVariable* const found = cell.find(path);
    return count >= 1 && found && found->childCount() >= count;
}

bool testPathPath(const ScriptVariable& cell, std::string_view path, std::string_view path2)
{
    const ScriptVariable* const found = cell.find(path);
    return found && found->test(path2);
}

ScriptVariable* getIndexIndex(ScriptVariable& cell, int32_t index, int32_t index2)
{
    ScriptVariable* const step = cell.child(index);
    // The extra report is for a failed first step; a failed second step is reported by child
    // itself.
    return step ? step->child(index2) : firstStepFailed(cell);
}

ScriptVariable* getPathIndex(ScriptVariable& cell, std::string_view path, int32_t index)
{
    ScriptVariable* const step = cell.get(path);
    return step ? step->child(index) : firstStepFailed(cell);
}

ScriptVariable* getPathPath(ScriptVariable& cell, std::string_view path, std::string_view path2)
{
    ScriptVariable* const step = cell.get(path);
    return step ? step->get(path2) : firstStepFailed(cell);
}

ScriptVariable* getIndexPath(ScriptVariable& cell, int32_t index, std::string_view path)
{
    ScriptVariable* const step = cell.child(index);
    return step ? step->get(path) : firstStepFailed(cell);
}

int32_t indexByText(ScriptVariable& cell, std::string_view text, int32_t first, int32_t last)
{
    return findIndex(cell, first, last, [text](const ScriptVariable& child) { return child.asText() == text; });
}

int32_t indexByNumber(ScriptVariable& cell, float number, int32_t first, int32_t last)
{
    // Compares floats exactly, without a tolerance, so a NaN matches no child.
    return findIndex(cell, first, last, [number](const ScriptVariable& child) { return child.asNumber() == number; });
}

void copyValue(const ScriptVariable& cell, ScriptVariable& target)
{
    switch (cell.type()) {
    case VARIABLE_BOOLEAN: target.setBool(cell.boolean()); break;
    case VARIABLE_STRING: target.setText(cell.text()); break;
    case VARIABLE_WSTRING: target.setWideText(cell.wideText()); break;
    case VARIABLE_NUMBER: target.setNumber(cell.number()); break;
    // Empty cells, arrays and invalid cells end here, and the target keeps the type and value it
    // had.
    default:
        logger().error("Can't copy variable [%s]: Type is invalid (%s)", cell.name().c_str(),
                       variableTypeName(cell.type()));
        break;
    }
}

} // namespace kv
