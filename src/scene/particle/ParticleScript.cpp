/*
 * Registers the particle class with Lua: its properties, its methods and the way script handles
 * turn into objects. Scripts hold a number instead of a pointer, and that number is resolved back
 * to a particle through the object link. The bound functions are thin wrappers that adapt script
 * arguments and pass them on to Particle.
 */
#include "scene/particle/ParticleScript.h"

#include "core/object/GameObjectLink.h"
#include "core/script/bind/ClassBuilder.h"
#include "scene/Particle.h"

#include <string>

namespace kv {

namespace {

// Particles are reached through their repository links.
bind::HandlePolicy particleHandles()
{
    bind::HandlePolicy handles;
    // Uses the low 32 bits of the handle as the link word. The type is checked before the
    // downcast, so a handle that now leads to no object, or to one of another type, resolves to
    // null.
    handles.resolve = [](void*, uint64_t handle) -> void* {
        GameObject* object = GameObjectLink(static_cast<uint32_t>(handle)).object();
        return object && object->type() == OBJECT_PARTICLE ? static_cast<Particle*>(object) : nullptr;
    };
    // The reverse of resolve. The void pointer must be cast back to Particle, the type resolve
    // returned it as, before it is used as a game object.
    handles.toHandle = [](void*, void* object) -> uint64_t {
        return GameObjectLink::fromObject(static_cast<Particle*>(object)).word();
    };
    return handles;
}

} // namespace

void registerParticleScript(lua_State* L)
{
    bind::ClassBuilder<Particle>(L, "Particle")
        .handles(particleHandles())
        .classof("Particle")
        .property("visible", [](const Particle& self) { return self.active(); },
            [](Particle& self, bool visible) { (void)self.setVisible(visible, false); },
            "Whether the effect is shown and drawn; setting it shows or hides the effect.")
        .property("pause", [](const Particle& self) { return self.paused(); },
            [](Particle& self, bool paused) { (void)self.setPaused(paused, false); },
            "Whether emission is stopped; live points go on moving and dying.")
        .method("reset", [](Particle& self) { self.reset(); }, "Starts every layer of the effect again.")
        .method("teleport",
            [](Particle& self, const char* waypoint, double offset) {
                // A missing name arrives as a null pointer and is passed on as an empty string.
                // Script numbers are doubles, so the distance is narrowed to float here.
                return self.teleport(waypoint ? waypoint : "", static_cast<float>(offset));
            },
            "(waypoint, distance): moves the effect to a waypoint of its scene, the distance along the "
            "waypoint's first axis; false when the waypoint is missing (logged).")
        .method("unlink", [](Particle& self) { return self.unlink(); }, "Stops following the linked object.")
        .method("link_object",
            [](Particle& self, const char* object, const char* bone) {
                // Both names get the same null handling; leaving out the bone thus gives "", which
                // selects the model itself.
                return self.link_object(object ? object : "", bone ? bone : "");
            },
            "(object, bone): follows a model of the scene (its bone, or the model itself for \"\"); false when "
            "the model is missing or the link fails (logged).")
        .method("hide_sprite", [](Particle& self, const char* sprite) { return self.hide_sprite(sprite ? sprite : ""); },
            "(sprite): hides the effect while that sprite is the screen; false when the sprite is missing.")
        .method("show_sprite", [](Particle& self, const char* sprite) { return self.show_sprite(sprite ? sprite : ""); },
            "(sprite): shows the effect again while that sprite is the screen; false when the sprite is missing.");
}

} // namespace kv
