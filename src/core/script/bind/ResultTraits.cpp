/*
 * Reports a result whose class has no binding as a runtime error.
 */
#include "core/script/bind/ResultTraits.h"

namespace kv::bind {

int32_t reportUnboundClass(lua_State* L, Binding& binding, const std::string& name, TypeId)
{
    return binding.runtimeError(L, name + ": its result is of a class not bound for scripts");
}

} // namespace kv::bind
