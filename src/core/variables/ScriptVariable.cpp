/*
 * Keeps a tree of typed cells and offers lookup, creation, conversion, copying and merging over
 * it. Dotted paths are taken one segment at a time by splitPath and matched through findChild, so
 * among equal names the first one wins in lookups, creation and merging alike. The get method
 * links parents and logs its misses while find stays silent, which is why merge tests a path
 * before it fetches the cell. The value setters drop the old texts and set the type together with
 * the value, and the converting readers start from whichever type is current.
 */
#include "core/variables/ScriptVariable.h"

#include "core/util/TextEncoding.h"
#include "core/variables/NumberText.h"
#include "core/variables/ScriptVariableHandle.h"
#include "core/variables/VariablesCore.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

namespace kv {
namespace {

// Splits off the first segment of a dotted path; `rest` holds what follows
// the dot and `more` whether there was a dot at all ("a." has a second,
// empty segment).
struct PathSplit {
    std::string_view segment;
    std::string_view rest;
    bool more = false;
};

// "a.b.c" gives segment "a" and rest "b.c"; without a dot the whole path is the segment. Both are
// views into the caller's text, which must outlive the split.
PathSplit splitPath(std::string_view path)
{
    const size_t dot = path.find('.');
    if (dot == std::string_view::npos)
        return {path, {}, false};
    return {path.substr(0, dot), path.substr(dot + 1), true};
}

// The NUL cut comes first, so "ab\0cd" becomes "ab" before the length is limited. Stored names
// therefore fit MAX_NAME, which the one-byte name length in cell records and the early exit in
// findChild rely on.
std::string_view cutName(std::string_view name)
{
    const size_t nul = name.find('\0');
    if (nul != std::string_view::npos)
        name = name.substr(0, nul);
    return name.substr(0, ScriptVariable::MAX_NAME);
}

const std::string DASHES(80, '-');

} // namespace

ScriptVariable::ScriptVariable(std::string_view name, int32_t type) : name_(cutName(name))
{
    // An unknown type leaves the cell empty (VARIABLE_EMPTY).
    (void)setType(type);
}

ScriptVariable::~ScriptVariable()
{
    // Zero means no script was ever given this cell. Otherwise the table entry must go with the
    // cell, so that fromScriptHandle answers null instead of a pointer to freed memory.
    if (handle_ != 0)
        forgetScriptHandle(handle_);
}

void ScriptVariable::setName(std::string_view name)
{
    name_ = cutName(name);
}

// The stored texts, number and boolean are left alone, so the readers then convert whatever was
// last stored for the new type.
bool ScriptVariable::setType(int32_t type)
{
    if (!isVariableType(type))
        return false;
    type_ = type;
    return true;
}

void ScriptVariable::setPersistent(bool on)
{
    flags_ = on ? (flags_ | VARIABLE_PERSISTENT) : (flags_ & ~VARIABLE_PERSISTENT);
}

ScriptVariable* ScriptVariable::childAt(int32_t index)
{
    return index >= 0 && index < childCount() ? children_[static_cast<size_t>(index)].get() : nullptr;
}

const ScriptVariable* ScriptVariable::childAt(int32_t index) const
{
    return index >= 0 && index < childCount() ? children_[static_cast<size_t>(index)].get() : nullptr;
}

// The new cell has no parent link yet; get sets it when a lookup first passes through.
ScriptVariable& ScriptVariable::appendChild(std::string_view name, int32_t type)
{
    children_.push_back(std::make_unique<ScriptVariable>(name, type));
    return *children_.back();
}

ScriptVariable& ScriptVariable::appendCopy(const ScriptVariable& source)
{
    ScriptVariable& copy = appendChild(source.name_);
    // Replaces the name given above with the part after its last dot: a source named "x.y" ends up
    // as child "y".
    copy.assignFrom(source);
    for (const auto& cell : source.children_)
        copy.appendCopy(*cell);
    return copy;
}

ScriptVariable* ScriptVariable::findChild(std::string_view name)
{
    if (name.size() > MAX_NAME)
        return nullptr;
    for (const auto& cell : children_) {
        if (cell->name_ == name)
            return cell.get();
    }
    return nullptr;
}

const ScriptVariable* ScriptVariable::findChild(std::string_view name) const
{
    return const_cast<ScriptVariable*>(this)->findChild(name);
}

ScriptVariable* ScriptVariable::get(std::string_view path)
{
    const PathSplit split = splitPath(path);
    ScriptVariable* const found = findChild(split.segment);
    if (!found) {
        // The path is a view without a terminator, so its length has to be passed along with the
        // pointer.
        reportError(this, "Variable path [%.*s] is invalid", static_cast<int>(path.size()), path.data());
        return nullptr;
    }
    // Linked before descending, so the parent is set even when a later segment misses.
    found->parent_ = this;
    if (!split.more)
        return found;
    ScriptVariable* const result = found->get(split.rest);
    // Reports pile up from the deepest level outwards: if only "c" is missing in "a.b.c", the log
    // names "c", then "b.c", then "a.b.c".
    if (!result)
        reportError(this, "Variable path [%.*s] is invalid", static_cast<int>(path.size()), path.data());
    return result;
}

const ScriptVariable* ScriptVariable::find(std::string_view path) const
{
    const ScriptVariable* cell = this;
    for (;;) {
        const PathSplit split = splitPath(path);
        cell = cell->findChild(split.segment);
        if (!cell || !split.more)
            return cell;
        path = split.rest;
    }
}

bool ScriptVariable::create(std::string_view path)
{
    return createAt(path, 0);
}

// Walks down the path, reusing cells that exist and appending those that don't. A refusal part way
// does not undo earlier steps: if the third segment is too long, the first two stay in the tree.
bool ScriptVariable::createAt(std::string_view path, int32_t depth)
{
    ScriptVariable* cell = this;
    for (;;) {
        // With a start depth of 0, a path of 256 segments passes and the 257th segment is refused.
        if (depth >= MAX_DEPTH)
            return logger().error("Variable path is deeper than %i levels", MAX_DEPTH);
        const PathSplit split = splitPath(path);
        if (split.segment.size() > MAX_NAME) {
            return logger().error("Variable name [%.*s] is longer than %zu characters",
                                  static_cast<int>(split.segment.size()), split.segment.data(), MAX_NAME);
        }
        ScriptVariable* next = cell->findChild(split.segment);
        if (!next)
            next = &cell->appendChild(split.segment, VARIABLE_ARRAY);
        if (!split.more)
            return true;
        cell = next;
        path = split.rest;
        ++depth;
    }
}

ScriptVariable* ScriptVariable::child(int32_t index)
{
    if (index < 1 || index > childCount()) {
        reportError(this, "Cannot find variable by index [%i]", index);
        return nullptr;
    }
    return children_[static_cast<size_t>(index - 1)].get();
}

bool ScriptVariable::childName(int32_t index, std::string& out) const
{
    const ScriptVariable* const cell = childAt(index);
    if (!cell)
        return false;
    out = cell->name_;
    return true;
}

// Searches the children of child 0 only. The result is 0-based, so it suits childAt as it stands,
// while child would need one more.
int32_t ScriptVariable::findInFirstChild(std::string_view name) const
{
    if (children_.empty())
        return -1;
    const auto& rows = children_.front()->children_;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i]->name_ == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Texts read true unless they are "0" or "false"; so the empty text is true.
bool ScriptVariable::asBool() const
{
    switch (type_) {
    case VARIABLE_BOOLEAN: return boolean_;
    case VARIABLE_STRING:
    case VARIABLE_WSTRING: {
        // The comparison is exact: "0.0" and "False" read true, although the number 0 reads false.
        const std::string value = asText();
        return value != "0" && value != "false";
    }
    case VARIABLE_NUMBER: return number_ != 0.0f;
    default: return false;
    }
}

float ScriptVariable::asNumber() const
{
    switch (type_) {
    case VARIABLE_BOOLEAN: return boolean_ ? 1.0f : 0.0f;
    case VARIABLE_STRING:
    case VARIABLE_WSTRING: return static_cast<float>(leadingNumber(asText()));
    case VARIABLE_NUMBER: return number_;
    default: return 0.0f;
    }
}

std::string ScriptVariable::asText() const
{
    switch (type_) {
    case VARIABLE_EMPTY: return {};
    case VARIABLE_BOOLEAN: return boolean_ ? "true" : "false";
    case VARIABLE_STRING: return text_;
    case VARIABLE_WSTRING: return wide_.empty() ? std::string() : wideToMultiByte(wide_);
    case VARIABLE_NUMBER: return formatFixed(number_, 6);
    // Types without a value, such as arrays, read as the name of their type. asWideText goes
    // through here too and gives the same name in UTF-16.
    default: return variableTypeName(type_);
    }
}

std::u16string ScriptVariable::asWideText() const
{
    if (type_ == VARIABLE_WSTRING)
        return wide_;
    const std::string value = asText();
    return value.empty() ? std::u16string() : multiByteToWide(value);
}

void ScriptVariable::setBool(bool value)
{
    clearText();
    type_ = VARIABLE_BOOLEAN;
    boolean_ = value;
}

// The value may be a view of this cell's own text (a copy onto itself), so
// it is taken before the old texts are dropped.
void ScriptVariable::setText(std::string_view value)
{
    std::string taken(value);
    clearText();
    type_ = VARIABLE_STRING;
    text_ = std::move(taken);
}

void ScriptVariable::setWideText(std::u16string_view value)
{
    // Copied first for the same reason as in setText: the view may point into wide_, which
    // clearText frees.
    std::u16string taken(value);
    clearText();
    type_ = VARIABLE_WSTRING;
    wide_ = std::move(taken);
}

void ScriptVariable::setNumber(float value)
{
    clearText();
    type_ = VARIABLE_NUMBER;
    number_ = value;
}

void ScriptVariable::clearText()
{
    // Swapping with a temporary releases the buffer as well; a plain clear() could keep its
    // capacity for the life of the cell.
    std::string().swap(text_);
    std::u16string().swap(wide_);
}

void ScriptVariable::clear()
{
    clearText();
    children_.clear();
}

bool ScriptVariable::valueEquals(const ScriptVariable& other) const
{
    if (type_ != other.type_)
        return false;
    switch (type_) {
    case VARIABLE_BOOLEAN: return boolean_ == other.boolean_;
    case VARIABLE_STRING: return text_ == other.text_;
    case VARIABLE_WSTRING: return wide_ == other.wide_;
    case VARIABLE_NUMBER: return number_ == other.number_;
    // Types without a value count as equal, so an update merge leaves an array cell as it is and
    // goes on to its children.
    default: return true;
    }
}

void ScriptVariable::assignFrom(const ScriptVariable& source)
{
    if (&source == this)
        return;
    // "system.title" gives the name "title"; a name without a dot is taken whole.
    const size_t dot = source.name_.rfind('.');
    name_ = dot == std::string::npos ? source.name_ : source.name_.substr(dot + 1);
    type_ = source.type_;
    boolean_ = source.boolean_;
    number_ = source.number_;
    text_ = source.text_;
    wide_ = source.wide_;
}

bool ScriptVariable::fullPath(const ScriptVariable& target, std::string& out) const
{
    const bool found = findPath(target, out);
    // The limit covers the whole string, including anything the caller had in it before the call.
    if (out.size() > MAX_PATH)
        out.resize(MAX_PATH);
    return found;
}

// Depth-first search that compares addresses, not names, so siblings with equal names are told
// apart. Each level appends its name on the way in and cuts back to its mark on a miss, leaving
// only the path to the target, such as ".root.a.b".
bool ScriptVariable::findPath(const ScriptVariable& target, std::string& out) const
{
    const size_t mark = out.size();
    out += '.';
    out += name_;
    if (this == &target)
        return true;
    for (const auto& cell : children_) {
        if (cell->findPath(target, out))
            return true;
    }
    out.resize(mark);
    return false;
}

int32_t ScriptVariable::countCells() const
{
    int32_t count = 0;
    // The 1 stands for the child itself, which its own count leaves out.
    for (const auto& cell : children_)
        count += 1 + cell->countCells();
    return count;
}

int32_t ScriptVariable::countPersistent() const
{
    int32_t count = persistent() ? 1 : 0;
    for (const auto& cell : children_)
        count += cell->countPersistent();
    return count;
}

void ScriptVariable::reportError(const ScriptVariable* cell, const char* format, ...)
{
    char message[2048] = {};
    va_list arguments;
    va_start(arguments, format);
    // Longer messages are cut to 2,047 characters and stay terminated.
    vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);

    std::string path;
    const VariablesCore* const core = variablesCore();
    // The path stays empty when the stores' core does not exist, so errors can be reported without
    // it.
    if (cell && core)
        core->pathOf(*cell, path);

    Logger& log = logger();
    log.error("\n\n\n%s", DASHES.c_str());
    log.error("Reached error at variable [%s]", path.c_str());
    // Passed as an argument, not as the format, because names and paths inside the message may
    // contain percent signs.
    log.error("%s", message);
    log.error("%s\n\n\n", DASHES.c_str());
    log.flush(true);
}

bool ScriptVariable::merge(ScriptVariable& targetRoot, std::string_view path, ScriptVariable& source, MergeMode mode)
{
    // Uses test rather than get, since a missing path is an ordinary case here and get would log
    // it as an error.
    if (!targetRoot.test(path)) {
        if (!targetRoot.create(path))
            return false;
    } else if (mode == MERGE_ATTACH) {
        logger().warning("Merge variable [%.*s] to [%s]", static_cast<int>(path.size()), path.data(),
                         source.name_.c_str());
        // Attaching would destroy the children already at the path and overwrite a persistent
        // value. An update keeps both, and the source then keeps its children too.
        mode = MERGE_UPDATE;
    }
    return mergeInto(targetRoot, path, source, mode);
}

bool ScriptVariable::mergeInto(ScriptVariable& target, std::string_view path, ScriptVariable& source, MergeMode mode)
{
    ScriptVariable* const found = target.get(path);
    if (!found) {
        reportError(&target, "Can't find node [%.*s]", static_cast<int>(path.size()), path.data());
        return false;
    }
    if (mode == MERGE_ATTACH) {
        found->assignFrom(source);
        // Moves ownership without copying, so pointers and script handles to the source's
        // descendants remain valid under their new parent.
        found->children_ = std::move(source.children_);
        source.children_.clear();
        for (const auto& cell : found->children_) {
            // Only links set by an earlier lookup need to be moved from the source to the new
            // parent; a null link stays null until get passes the cell.
            if (cell->parent_)
                cell->parent_ = found;
        }
        return true;
    }
    // A persistent cell keeps its value, but its children are still merged below.
    if (!found->persistent() && !found->valueEquals(source)) {
        logger().info("Update variable value [%.*s]", static_cast<int>(path.size()), path.data());
        found->assignFrom(source);
    }
    for (const auto& cell : source.children_) {
        // A missing child is created as an empty array cell. The call below then finds that its
        // type differs from, say, a number in the source and copies the value over.
        if (!found->test(cell->name_) && !found->create(cell->name_))
            return false;
        if (!mergeInto(*found, cell->name_, *cell, MERGE_UPDATE)) {
            // There is no rollback: siblings merged before the failure keep their new values, and
            // each level above adds its own line as the calls return.
            logger().error("Fail map variable [%.*s.%s]", static_cast<int>(path.size()), path.data(),
                           cell->name_.c_str());
            return false;
        }
    }
    return true;
}

} // namespace kv
