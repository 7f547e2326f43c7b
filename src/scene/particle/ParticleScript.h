// The script class "Particle": scripts reach a scene's particles through it
// (world:particle(name)), by handle, so a particle deleted while a script
// holds it is an error to use rather than a dangling pointer.
#pragma once

struct lua_State;

namespace kv {

void registerParticleScript(lua_State* L);

} // namespace kv
