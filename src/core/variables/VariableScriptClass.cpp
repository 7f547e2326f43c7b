/*
 * Exposes variable cells to Lua as the class Variable and publishes the store roots as global
 * objects. Calls from scripts reach a cell function directly or pass through a lambda that first
 * checks for an optional service or image hook. Cells cross into Lua as handles and are turned
 * back into pointers on the way in. Registration binds the class, publishes the two stores, then
 * creates and publishes the scratch roots. The image hooks are one shared object looked up at each
 * call, so they can be set before or after registration.
 */
#include "core/variables/VariableScriptClass.h"

#include "core/log/Logger.h"
#include "core/script/bind/ClassBuilder.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "core/variables/ScriptVariable.h"
#include "core/variables/VariableFileMembers.h"
#include "core/variables/VariableMembers.h"
#include "core/variables/VariablesCore.h"

#include <cmath>
#include <limits>
#include <string>

namespace kv {

// Any Lua value, for the members that look at its type themselves.
struct AnyLuaValue {
    // Position of the argument on the Lua stack. The value itself stays there, so this is good for
    // the duration of the call and must not be stored.
    int index = 0;
};

namespace bind {

// Lets a bound function take an argument without any conversion: fetching records where the value
// lies, and the function inspects it there.
template <>
struct ArgTraits<AnyLuaValue, void> {
    using Holder = AnyLuaValue;
    static constexpr bool CONSUMES = true;
    // Gives the same answer for each Lua type, which leaves telling the types apart to
    // assignValue.
    static int32_t match(lua_State*, const Binding&, int) { return 0; }
    static FetchStatus fetch(lua_State*, const Binding&, int index, Holder& out)
    {
        out.index = index;
        return FETCH_OK;
    }
    static AnyLuaValue unwrap(Holder holder) { return holder; }
    static std::string name(const Binding&) { return "any"; }
};

} // namespace bind

namespace {

// Shared by the Lua states of the process. A hook that is not set sends its member to
// imagesMissing, so scripts get a logged error and false.
VariableImageHooks imageHooks;

bool imagesMissing()
{
    return logger().scriptError("Still frames are not available to build from variables");
}

// A nil item name stays distinguishable from an empty one (null data).
std::string_view optionalName(const char* name)
{
    // Null is tested first because building a string_view from a null pointer is undefined.
    return name ? std::string_view(name) : std::string_view();
}

// Each branch pushes exactly one value, nil included, which is what the returned count of 1
// promises. A new case must do the same.
bind::PushedResults pushValue(const ScriptVariable& cell, lua_State* L)
{
    switch (cell.type()) {
    case VARIABLE_BOOLEAN: lua_pushboolean(L, cell.boolean() ? 1 : 0); break;
    // The length is passed along, so text with zero bytes inside reaches the script whole.
    case VARIABLE_STRING: lua_pushlstring(L, cell.text().data(), cell.text().size()); break;
    case VARIABLE_WSTRING: {
        // Lua copies the bytes during the push, so the converted text may be a local that dies
        // right after.
        const std::string text = cell.asText();
        lua_pushlstring(L, text.data(), text.size());
        break;
    }
    case VARIABLE_NUMBER: lua_pushnumber(L, cell.number()); break;
    default: lua_pushnil(L); break;
    }
    return {1};
}

void assignValue(ScriptVariable& cell, lua_State* L, AnyLuaValue value)
{
    // Looks at the actual type and not at convertibility: lua_isnumber would accept the text "12",
    // which is to remain a string here.
    switch (lua_type(L, value.index)) {
    case LUA_TBOOLEAN: assignBool(cell, lua_toboolean(L, value.index) != 0); break;
    case LUA_TNUMBER: {
        const double number = lua_tonumber(L, value.index);
        // Beyond the float range is an infinity, not an undefined conversion.
        const double limit = std::numeric_limits<float>::max();
        // 1e39 is above the float maximum of about 3.4e38 and becomes infinity, and -1e39 becomes
        // negative infinity. Infinities and NaN fail the isfinite test and take the plain cast,
        // which is defined for them.
        assignNumber(cell, std::isfinite(number) && std::fabs(number) > limit
                               ? std::copysign(std::numeric_limits<float>::infinity(), number)
                               : static_cast<float>(number));
        break;
    }
    case LUA_TSTRING: {
        size_t length = 0;
        // The value is known to be a string, so the result is not null and nothing on the stack is
        // converted in place. The explicit length keeps embedded zero bytes.
        const char* const text = lua_tolstring(L, value.index, &length);
        assignText(cell, std::string_view(text, length));
        break;
    }
    // Nil, tables, functions and userdata arrive here; the cell becomes persistent and keeps its
    // type.
    default: assignOther(cell); break;
    }
}

// Setter for the properties id and type. It accepts any value and drops it, so a script that
// assigns them carries on without effect.
void ignoreAssignment(ScriptVariable&, AnyLuaValue) {}

// Stands in for a member whose service pointer is null: the script gets false and a log line
// naming the member.
bool serviceMissing(const char* member)
{
    return logger().scriptError("Variable:%s is not available here", member);
}

// The lambdas keep core by reference, so it must outlive the bound class. The services structure
// is copied into them, so the caller's own may be temporary, but the objects its pointers name
// must live as long as the bindings.
void bindClass(lua_State* L, VariablesCore& core, const VariableServices& services)
{
    bind::HandlePolicy handles;
    // Scripts hold a handle in place of an address, and both directions go through
    // ScriptVariable's own handle functions. The context pointer is not used.
    handles.resolve = [](void*, uint64_t handle) -> void* { return ScriptVariable::fromScriptHandle(handle); };
    handles.toHandle = [](void*, void* object) { return static_cast<ScriptVariable*>(object)->scriptHandle(); };

    using Cell = ScriptVariable;
    // A member name that appears several times below is a set of overloads, told apart by their
    // arguments. A changed parameter list can therefore affect which of its namesakes a script
    // call reaches.
    bind::ClassBuilder<Cell>(L, "Variable")
        .handles(handles)
        .classof("Variable")
        .note("`image_Create` and `image_Replace` build 2D items from the description under the cell's child "
              "\"sf\": each child of \"sf\" is a column named by its key, each of its cells one row; the first "
              "column's cell names are the row keys.")
        .property("id", [](const Cell& cell) { return cell.name(); }, &ignoreAssignment,
            "The cell's name (the last part of its path); assigning it changes nothing.")
        .property("value", &pushValue, &assignValue,
            "The cell's value: a boolean, number or text (a wstring reads as text), nil for other types; "
            "assigning a boolean, number or text sets it and its type and makes the cell part of a save.")
        .property("type", [](const Cell& cell) { return variableTypeName(cell.type()); }, &ignoreAssignment,
            "The cell's type: \"empty\", \"boolean\", \"string\", \"wstring\", \"number\", \"invalid\", "
            "\"array\" or \"2d-array\"; assigning it changes nothing.")
        .method("width", &variableWidth, "Columns: 1 for an array, its children for a 2d-array, else 0.")
        .method("height", &variableHeight,
            "Rows: the children of an array, those of the first column of a 2d-array, else 0.")
        .method("dump",
                [&core, services](Cell& cell, bool valueFile) {
                    // The pointer is tested when the script calls, so the class has the same
                    // members whether or not a service was supplied.
                    return services.paths ? dumpVariable(cell, valueFile, *services.paths, core)
                                          : serviceMissing("dump");
                },
            "Writes the cell and its subtree as XML into the user folder's variable log folder, named after the "
            "cell's path (`valueFile`: the file of values alone).")
        .method("add", &appendInteger, "Appends the whole number as text; the cell becomes a wstring.")
        .method("add", &appendNumber,
            "(number, decimals): appends the number as text with 0 to 20 decimals; the cell becomes a wstring.")
        .method("add", &appendText, "Appends the text; the cell becomes a wstring.")
        .method("add", &appendCell, "Appends the other cell's value as text; the cell becomes a wstring.")
        .method("clear", [](Cell& cell) { cell.clear(); }, "Empties the cell's value and removes its children.")
        .method("restore_from_resource",
                [&core, services](Cell& cell) {
                    return services.resources ? restoreFromResource(cell, core, *services.resources)
                                              : serviceMissing("restore_from_resource");
                },
            "Gives the cell and its subtree back the values its store's file holds; false when the file lacks it.")
        .method("getParent", [](const Cell& cell) { return cell.parent(); },
            "The cell above it, as get last went through it; nil before that.")
        .method("test", [](const Cell& cell, std::string_view path) { return cell.test(path); },
            "Whether the dotted path (\"hello.apples\") leads to a cell below this one; nothing is logged.")
        .method("test", &testIndex, "Whether it has a child at this index (from 1).")
        .method("test", &testIndexCount, "(index, count): whether the child at the index has at least count children.")
        .method("test", &testIndexPath, "(index, path): whether the path leads to a cell below the child at the index.")
        .method("test", &testPathCount, "(path, count): whether the cell at the path has at least count children.")
        .method("test", &testPathPath, "(path, path2): whether path2 leads to a cell below the cell at path.")
        .method("get", [](Cell& cell, std::string_view path) { return cell.get(path); },
            "The cell at the dotted path (\"hello.apples\"); nil, with the path logged, when there is none.")
        .method("get", [](Cell& cell, int32_t index) { return cell.child(index); },
            "The child at the index (from 1); nil, logged, when there is none.")
        .method("get", &getIndexIndex, "(index, index2): the child at index2 of the child at index.")
        .method("get", &getPathIndex, "(path, index): the child at the index of the cell at the path.")
        .method("get", &getPathPath, "(path, path2): the cell at path2 below the cell at path.")
        .method("get", &getIndexPath, "(index, path): the cell at the path below the child at the index.")
        .method("getIndexByValue", &indexByText,
            "(text, first, last): the first child index from first to last (from 1) whose value reads as the text; "
            "0 for none.")
        .method("getIndexByValue", &indexByNumber,
            "(number, first, last): the first child index from first to last whose value is the number; 0 for none.")
        .method("getIndexByValue",
                [](Cell& cell, std::string_view text, int32_t first) {
                    // Without a last index the search ends at the cell's height: an array of 4
                    // children is searched up to 4. A type without a height gives 0, so a first of
                    // 1 returns 0 at once with no report.
                    return indexByText(cell, text, first, variableHeight(cell));
                },
            "(text, first): the first child index from first on whose value reads as the text; 0 for none.")
        .method("getIndexByValue",
                [](Cell& cell, float number, int32_t first) {
                    return indexByNumber(cell, number, first, variableHeight(cell));
                },
            "(number, first): the first child index from first on whose value is the number; 0 for none.")
        .method("copy", &copyValue,
            "Gives the target cell this cell's type and value (its name and children stay); a cell without a value "
            "is refused and logged.")
        .method("image_Create",
                [](Cell& cell) { return imageHooks.create ? imageHooks.create(cell) : imagesMissing(); },
            "Builds one new 2D item from every row of the description; true when every row held (an empty "
            "description included), else false after trying them all.")
        .method("image_Replace",
                [](Cell& cell, const char* name, std::string_view element, bool flag) {
                    // A nil item name reaches the hook as a view with null data, and an empty name
                    // as a view of length 0 with non-null data, so the hook can tell them apart.
                    return imageHooks.replaceByElement
                               ? imageHooks.replaceByElement(cell, optionalName(name), element, flag)
                               : imagesMissing();
                },
            "(item, element, flag): applies the row whose key is element to the item (a new item from the row when "
            "no item has that name); with flag false an existing text item is left as it is.")
        .method("image_Replace",
                [](Cell& cell, const char* name, int32_t row, bool flag) {
                    // The row goes to the hook unchecked, because 0 and negative numbers have a
                    // meaning of their own there.
                    return imageHooks.replaceByRow ? imageHooks.replaceByRow(cell, optionalName(name), row, flag)
                                                   : imagesMissing();
                },
            "(item, row, flag): the same with the row by number (from 1; 0 or less reads each key's cell under "
            "\"sf\" as the value).")
        .method("tools_save",
                [services](Cell& cell, const char* section, const char* prefix) {
                    // The path is looked up on each call, so a later change of the slot takes
                    // effect without binding again.
                    return services.paths ? toolsSave(cell, section, prefix, services.paths->get(PATH_TOOLS_INI))
                                          : serviceMissing("tools_save");
                },
            "(section, prefix): writes each leaf of the subtree to tools.ini beside the game, as the key "
            "prefix.path in the section; false, logged, when the file cannot be written.")
        .method("tools_load", [services](Cell& cell, const char* section, const char* prefix) {
            return services.paths ? toolsLoad(cell, section, prefix, services.paths->get(PATH_TOOLS_INI))
                                  : serviceMissing("tools_load");
        }, "(section, prefix): reads the keys tools_save wrote back into the leaves; a missing key leaves its leaf.");
}

// Publishes a root under a global name, or only declares the name when there is no root, so the
// script reference is the same in both cases.
void publish(lua_State* L, const char* name, ScriptVariable* cell, const char* description)
{
    if (cell) {
        bind::registrar::setGlobalObject(L, bind::typeIdOf<ScriptVariable>(), name, cell, description);
        return;
    }
    // The store is not loaded (which ends a real start-up): the name stays
    // empty, yet the reference still names what it will hold.
    bind::registrar::declareGlobalObject(L, bind::typeIdOf<ScriptVariable>(), name, description);
    lua_pushstring(L, name);
    lua_pushnil(L);
    // A raw set skips any metamethod on the globals table, such as one that objects to new names.
    // It pops the name and the nil, which leaves the stack as it was.
    lua_rawset(L, LUA_GLOBALSINDEX);
}

} // namespace

void setVariableImageHooks(const VariableImageHooks& hooks)
{
    // Replaces the whole set, so a hook left empty in the new one is switched off even if it was
    // set before.
    imageHooks = hooks;
}

void registerVariableScript(lua_State* L, VariablesCore& core, const VariableServices& services)
{
    // The class comes first, so its type is bound before objects of it are published. The roots
    // are handed over as pointers, not copies, and stay the property of their stores.
    bindClass(L, core, services);
    publish(L, "globals", core.globals().root(),
        "The game's state from globals.ptxt4; what scripts assign is saved with the game.");
    publish(L, "locales", core.locales().root(), "The texts of the game's language, from locale.ptxt4.");
    // Must run before the loop, which counts the roots that were made. Each is published under its
    // own cell name.
    core.makeTempRoots();
    for (int32_t i = 0; i < core.madeTempRootCount(); ++i) {
        ScriptVariable* const root = core.tempRoot(i);
        publish(L, root->name().c_str(), root,
            "A scratch tree of the scripts' own, empty at start and never saved ([script] temp_vars_count of "
            "them, 10 by default).");
    }
}

} // namespace kv
