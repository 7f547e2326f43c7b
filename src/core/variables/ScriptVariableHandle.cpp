#include "core/variables/ScriptVariableHandle.h"

#include "core/variables/ScriptVariable.h"

#include <unordered_map>

namespace kv {
namespace {

struct HandleTable {
    uint64_t next = 1;
    std::unordered_map<uint64_t, ScriptVariable*> cells;
};

// Never destroyed: cells owned by static objects may die after every other
// static, and must still find the table.
HandleTable& table()
{
    static HandleTable* const handles = new HandleTable;
    return *handles;
}

} // namespace

uint64_t ScriptVariable::scriptHandle()
{
    if (handle_ == 0) {
        HandleTable& handles = table();
        handle_ = handles.next++;
        handles.cells.emplace(handle_, this);
    }
    return handle_;
}

ScriptVariable* ScriptVariable::fromScriptHandle(uint64_t handle)
{
    const HandleTable& handles = table();
    const auto found = handles.cells.find(handle);
    return found == handles.cells.end() ? nullptr : found->second;
}

void forgetScriptHandle(uint64_t handle)
{
    table().cells.erase(handle);
}

int32_t liveScriptHandleCount()
{
    return static_cast<int32_t>(table().cells.size());
}

} // namespace kv
