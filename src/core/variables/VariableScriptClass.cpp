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
    int index = 0;
};

namespace bind {

template <>
struct ArgTraits<AnyLuaValue, void> {
    using Holder = AnyLuaValue;
    static constexpr bool CONSUMES = true;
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

VariableImageHooks imageHooks;

bool imagesMissing()
{
    return logger().scriptError("Still frames are not available to build from variables");
}

bind::PushedResults pushValue(const ScriptVariable& cell, lua_State* L)
{
    switch (cell.type()) {
    case VARIABLE_BOOLEAN: lua_pushboolean(L, cell.boolean() ? 1 : 0); break;
    case VARIABLE_STRING: lua_pushlstring(L, cell.text().data(), cell.text().size()); break;
    case VARIABLE_WSTRING: {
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
    switch (lua_type(L, value.index)) {
    case LUA_TBOOLEAN: assignBool(cell, lua_toboolean(L, value.index) != 0); break;
    case LUA_TNUMBER: {
        const double number = lua_tonumber(L, value.index);
        // Beyond the float range is an infinity, not an undefined conversion.
        const double limit = std::numeric_limits<float>::max();
        assignNumber(cell, std::isfinite(number) && std::fabs(number) > limit
                               ? std::copysign(std::numeric_limits<float>::infinity(), number)
                               : static_cast<float>(number));
        break;
    }
    case LUA_TSTRING: {
        size_t length = 0;
        const char* const text = lua_tolstring(L, value.index, &length);
        assignText(cell, std::string_view(text, length));
        break;
    }
    default: assignOther(cell); break;
    }
}

void ignoreAssignment(ScriptVariable&, AnyLuaValue) {}

bool serviceMissing(const char* member)
{
    return logger().scriptError("Variable:%s is not available here", member);
}

void bindClass(lua_State* L, VariablesCore& core, const VariableServices& services)
{
    bind::HandlePolicy handles;
    handles.resolve = [](void*, uint64_t handle) -> void* { return ScriptVariable::fromScriptHandle(handle); };
    handles.toHandle = [](void*, void* object) { return static_cast<ScriptVariable*>(object)->scriptHandle(); };

    using Cell = ScriptVariable;
    bind::ClassBuilder<Cell>(L, "Variable")
        .handles(handles)
        .classof("Variable")
        .note("`image_Create` and `image_Replace` answer false (\"Still frames are not available to build from "
              "variables\") until the 2D screens exist.")
        .property("id", [](const Cell& cell) { return cell.name(); }, &ignoreAssignment)
        .property("value", &pushValue, &assignValue)
        .property("type", [](const Cell& cell) { return variableTypeName(cell.type()); }, &ignoreAssignment)
        .method("width", &variableWidth)
        .method("height", &variableHeight)
        .method("dump",
                [&core, services](Cell& cell, bool valueFile) {
                    return services.paths ? dumpVariable(cell, valueFile, *services.paths, core)
                                          : serviceMissing("dump");
                })
        .method("add", &appendInteger)
        .method("add", &appendNumber)
        .method("add", &appendText)
        .method("add", &appendCell)
        .method("clear", [](Cell& cell) { cell.clear(); })
        .method("restore_from_resource",
                [&core, services](Cell& cell) {
                    return services.resources ? restoreFromResource(cell, core, *services.resources)
                                              : serviceMissing("restore_from_resource");
                })
        .method("getParent", [](const Cell& cell) { return cell.parent(); })
        .method("test", [](const Cell& cell, std::string_view path) { return cell.test(path); })
        .method("test", &testIndex)
        .method("test", &testIndexCount)
        .method("test", &testIndexPath)
        .method("test", &testPathCount)
        .method("test", &testPathPath)
        .method("get", [](Cell& cell, std::string_view path) { return cell.get(path); })
        .method("get", [](Cell& cell, int32_t index) { return cell.child(index); })
        .method("get", &getIndexIndex)
        .method("get", &getPathIndex)
        .method("get", &getPathPath)
        .method("get", &getIndexPath)
        .method("getIndexByValue", &indexByText)
        .method("getIndexByValue", &indexByNumber)
        .method("getIndexByValue",
                [](Cell& cell, std::string_view text, int32_t first) {
                    return indexByText(cell, text, first, variableHeight(cell));
                })
        .method("getIndexByValue",
                [](Cell& cell, float number, int32_t first) {
                    return indexByNumber(cell, number, first, variableHeight(cell));
                })
        .method("copy", &copyValue)
        .method("image_Create",
                [](Cell& cell) { return imageHooks.create ? imageHooks.create(cell) : imagesMissing(); })
        .method("image_Replace",
                [](Cell& cell, const char* name, std::string_view element, bool flag) {
                    return imageHooks.replaceByElement ? imageHooks.replaceByElement(cell, name, element, flag)
                                                       : imagesMissing();
                })
        .method("image_Replace",
                [](Cell& cell, const char* name, int32_t row, bool flag) {
                    return imageHooks.replaceByRow ? imageHooks.replaceByRow(cell, name, row, flag)
                                                   : imagesMissing();
                })
        .method("tools_save",
                [services](Cell& cell, const char* section, const char* prefix) {
                    return services.paths ? toolsSave(cell, section, prefix, services.paths->get(PATH_TOOLS_INI))
                                          : serviceMissing("tools_save");
                })
        .method("tools_load", [services](Cell& cell, const char* section, const char* prefix) {
            return services.paths ? toolsLoad(cell, section, prefix, services.paths->get(PATH_TOOLS_INI))
                                  : serviceMissing("tools_load");
        });
}

void publish(lua_State* L, const char* name, ScriptVariable* cell)
{
    if (cell) {
        bind::registrar::setGlobalObject(L, bind::typeIdOf<ScriptVariable>(), name, cell);
        return;
    }
    // The store is not loaded (which ends a real start-up): the name stays
    // empty, yet the reference still names what it will hold.
    bind::registrar::declareGlobalObject(L, bind::typeIdOf<ScriptVariable>(), name);
    lua_pushstring(L, name);
    lua_pushnil(L);
    lua_rawset(L, LUA_GLOBALSINDEX);
}

} // namespace

void setVariableImageHooks(const VariableImageHooks& hooks)
{
    imageHooks = hooks;
}

void registerVariableScript(lua_State* L, VariablesCore& core, const VariableServices& services)
{
    bindClass(L, core, services);
    publish(L, "globals", core.globals().root());
    publish(L, "locales", core.locales().root());
    core.makeTempRoots();
    for (int32_t i = 0; i < core.madeTempRootCount(); ++i) {
        ScriptVariable* const root = core.tempRoot(i);
        publish(L, root->name().c_str(), root);
    }
}

} // namespace kv
