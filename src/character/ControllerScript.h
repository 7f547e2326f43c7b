// The script class "Controller": a model's controller as scripts drive it
// (object:control()). Scripts hold a controller by its serial number, so a
// reference outlives the controller safely: once the controller is deleted
// (replaced, removed, or let go of by its model) every member logs "Try to
// use null controller object" and answers false, "" or nothing.
#pragma once

struct lua_State;

namespace kv {

void registerControllerScript(lua_State* L);

} // namespace kv
