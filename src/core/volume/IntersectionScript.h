// Script classes IntersectionHelper and IntersectionHelperData2D, and the
// engine's helper published as the global intersect. Scripts only reach the
// global helper: its rectangles are handed out by reference.
#pragma once

#include <lua.hpp>

#include <functional>

namespace kv {

struct IntersectionHelper;
struct IntersectionHelperData2D;

namespace bind {
template <typename T>
class ClassBuilder;
} // namespace bind

// Members that layers above the core add to IntersectionHelperData2D (the
// 2D items' `setup`), given the class while it is being registered.
using IntersectionData2DMembers = std::function<void(bind::ClassBuilder<IntersectionHelperData2D>& builder)>;

void registerIntersectionScript(lua_State* L, IntersectionHelper& global,
    const IntersectionData2DMembers& moreMembers = {});

} // namespace kv
