// One cell of the game's typed variable tree, shared by the scripts and the
// engine: a name, a typed value (boolean, 8-bit text, UTF-16 text or number)
// and ordered children, found by dotted paths such as "system.SF_ui_title".
//
// A cell owns its children. Each child lives in its own allocation, so a
// pointer to a cell stays valid when siblings are added; it ends only when
// the cell's parent is cleared or destroyed. Names need not be unique among
// siblings: lookups take the first match.
//
// Failed lookups and uses are reported through reportError, which names the
// cell by its full path in the variable stores and flushes the log at once.
#pragma once

#include "core/log/Logger.h"
#include "core/variables/VariableType.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class DataStream;

enum MergeMode : int32_t {
    MERGE_UPDATE = 0,
    MERGE_ATTACH = 1,
};

class ScriptVariable {
public:
    static constexpr size_t MAX_NAME = 63;
    // Full paths and the paths of saved values and per-resource files.
    static constexpr size_t MAX_PATH = 1023;
    // Trees read from files or made from paths stop at this depth, so hostile
    // data cannot exhaust the stack of the recursive walkers.
    static constexpr int32_t MAX_DEPTH = 256;

    ScriptVariable() = default;
    explicit ScriptVariable(std::string_view name, int32_t type = VARIABLE_EMPTY);
    ~ScriptVariable();
    ScriptVariable(const ScriptVariable&) = delete;
    ScriptVariable& operator=(const ScriptVariable&) = delete;

    const std::string& name() const { return name_; }
    // Keeps at most 63 characters, up to the first NUL.
    void setName(std::string_view name);
    int32_t type() const { return type_; }
    // Changes the type alone; types outside 0..7 are refused (false).
    [[nodiscard]] bool setType(int32_t type);
    int32_t flags() const { return flags_; }
    bool persistent() const { return (flags_ & VARIABLE_PERSISTENT) != 0; }
    void setPersistent(bool on);
    // The cell this one was last reached from by a path lookup; null before.
    ScriptVariable* parent() const { return parent_; }

    // Children by 0-based position, without reports.
    int32_t childCount() const { return static_cast<int32_t>(children_.size()); }
    ScriptVariable* childAt(int32_t index);
    const ScriptVariable* childAt(int32_t index) const;
    // Appends a new child (the name cut to 63 characters).
    ScriptVariable& appendChild(std::string_view name, int32_t type = VARIABLE_EMPTY);
    // Appends a copy of `source` and its subtree: names, types and values,
    // without flags.
    ScriptVariable& appendCopy(const ScriptVariable& source);

    // Path lookups. A segment is the text up to the next '.'; each takes the
    // first child of exactly that name.
    //
    // The cell at the path, or null after reporting "Variable path [%s] is
    // invalid" at the level that misses and at every level above it. Sets
    // the parent of every cell passed.
    ScriptVariable* get(std::string_view path);
    // Whether every segment matches; no reports, no parent links.
    bool test(std::string_view path) const { return find(path) != nullptr; }
    // The cell at the path without reports or parent links; null on a miss.
    const ScriptVariable* find(std::string_view path) const;
    // Appends every missing segment as an "array" child. False (logged) for
    // a segment longer than 63 characters or a path deeper than MAX_DEPTH.
    [[nodiscard]] bool create(std::string_view path);
    // The child at a 1-based index, or null after reporting "Cannot find
    // variable by index [%i]".
    ScriptVariable* child(int32_t index);
    // The name of the child at a 0-based index; false outside the range.
    bool childName(int32_t index, std::string& out) const;
    // The position of the first child of the first child named `name`; -1
    // without children or without a match.
    int32_t findInFirstChild(std::string_view name) const;

    // The value as each kind; see the type rules in ScriptVariable.cpp.
    bool asBool() const;
    float asNumber() const;
    std::string asText() const;
    std::u16string asWideText() const;

    // Raw values (meaningful for the matching type).
    bool boolean() const { return boolean_; }
    float number() const { return number_; }
    const std::string& text() const { return text_; }
    const std::u16string& wideText() const { return wide_; }

    // Each frees the old text, sets the type and stores a copy.
    void setBool(bool value);
    void setText(std::string_view value);
    void setWideText(std::u16string_view value);
    void setNumber(float value);
    // Frees a text or wide text; the type stays.
    void clearText();
    // Frees the text and every child; name, type, flags and a number or
    // boolean value stay.
    void clear();

    // False when the types differ; values compared for types 1 to 4; true
    // for the other types.
    bool valueEquals(const ScriptVariable& other) const;
    // Takes the source's type and value, and as name the part of the
    // source's name after its last '.'; children and flags stay.
    void assignFrom(const ScriptVariable& source);
    // Appends ".name" for each level from this cell down to `target` (at most
    // MAX_PATH characters in all); false when the target is not in the subtree.
    bool fullPath(const ScriptVariable& target, std::string& out) const;
    // Cells below this one, at every depth.
    int32_t countCells() const;
    // Persistent cells in the subtree, this one included.
    int32_t countPersistent() const;

    // Logs an error block naming the cell by its path in the variable stores
    // (an empty path for a null cell or one outside them), then flushes.
    static void reportError(const ScriptVariable* cell, const char* format, ...) KV_PRINTF_FORMAT(2, 3);

    // Cell records (ScriptVariableRecord.cpp).
    //
    // Writes this cell and its subtree; bytes written or the first failure
    // (a short write counts as -1).
    [[nodiscard]] int32_t write(DataStream& stream) const;
    // Reads one record into this cell and its subtree. A persistent cell
    // keeps its value and type. Bytes read, or negative after a logged error
    // (a record that is cut short, or has a bad name length, type or child
    // count); what was read before stays.
    [[nodiscard]] int32_t read(DataStream& stream);
    // The value bytes of a type: nothing for types without a value.
    [[nodiscard]] int32_t writeValue(DataStream& stream) const;
    // Reads the value bytes of `type` and makes it the cell's type and value.
    [[nodiscard]] int32_t readValue(DataStream& stream, int32_t type);

    // Merges the source tree into the target root at `path`: attach makes
    // the cell at the path take the source's name, value and children (the
    // source gives them up); update replaces values of non-persistent cells
    // that differ and adds missing children, recursively.
    [[nodiscard]]
    static bool merge(ScriptVariable& targetRoot, std::string_view path, ScriptVariable& source, MergeMode mode);

    // Scripts reach cells through handles (ScriptVariableHandle.cpp): a cell
    // that dies while a script holds it leaves the script an error, not a
    // dangling pointer. The handle is made on first use and never reused.
    uint64_t scriptHandle();
    // The living cell of a handle, or null.
    static ScriptVariable* fromScriptHandle(uint64_t handle);

private:
    ScriptVariable* findChild(std::string_view name);
    const ScriptVariable* findChild(std::string_view name) const;
    bool findPath(const ScriptVariable& target, std::string& out) const;
    [[nodiscard]] int32_t readRecord(DataStream& stream, int32_t depth);
    [[nodiscard]] bool createAt(std::string_view path, int32_t depth);
    [[nodiscard]]
    static bool mergeInto(ScriptVariable& target, std::string_view path, ScriptVariable& source, MergeMode mode);

    std::string name_;
    int32_t flags_ = 0;
    int32_t type_ = VARIABLE_EMPTY;
    bool boolean_ = false;
    float number_ = 0.0f;
    std::string text_;
    std::u16string wide_;
    ScriptVariable* parent_ = nullptr;
    std::vector<std::unique_ptr<ScriptVariable>> children_;
    uint64_t handle_ = 0;
};

} // namespace kv
