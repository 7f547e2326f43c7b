// Item colours for scripts: `item.color` and `item.shadow_color` give the
// item's own colour (a handle that dies with its item), and assigning takes
// either a Color value or another item's colour.
#pragma once

#include "core/script/bind/ArgTraits.h"
#include "core/util/ARGBColor.h"
#include "ui/StillFrameColour.h"

#include <lua.hpp>
#include <string>

namespace kv {

class StillFrameCore;

// A colour given to an item: a copy of whichever colour the script passed.
struct StillFrameColourArgument {
    ARGBColor value;
};

// The class of item colours, read and written as Color values are.
void registerStillFrameColour(lua_State* L, StillFrameCore& core);

namespace bind {

template <>
struct ArgTraits<StillFrameColourArgument, void> {
    using Holder = StillFrameColourArgument;
    static constexpr bool CONSUMES = true;
    static int32_t match(lua_State* L, const Binding& binding, int index)
    {
        const int32_t plain = matchObject(L, index, binding, typeIdOf<ARGBColor>());
        return plain >= 0 ? plain : matchObject(L, index, binding, typeIdOf<StillFrameColour>());
    }
    static FetchStatus fetch(lua_State* L, const Binding& binding, int index, Holder& out)
    {
        void* object = nullptr;
        FetchStatus status = fetchObject(L, index, binding, typeIdOf<ARGBColor>(), object);
        if (status == FETCH_NO_MATCH) {
            status = fetchObject(L, index, binding, typeIdOf<StillFrameColour>(), object);
            if (status == FETCH_OK)
                out.value = *static_cast<StillFrameColour*>(object);
            return status;
        }
        if (status == FETCH_OK)
            out.value = *static_cast<ARGBColor*>(object);
        return status;
    }
    static StillFrameColourArgument unwrap(Holder holder) { return holder; }
    static std::string name(const Binding& binding) { return binding.className(typeIdOf<ARGBColor>()); }
};

} // namespace bind
} // namespace kv
