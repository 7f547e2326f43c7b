// The particle methods of "Image": the effect an item carries.
#include "core/script/bind/ClassBuilder.h"
#include "ui/StillFrameCore.h"
#include "ui/StillFrameData.h"
#include "ui/StillFrameHost.h"
#include "ui/StillFrameScript.h"

namespace kv {

// Registers each member as a small lambda on the builder. The properties read and write
// item.particles directly, while calls that need the layer or the clock go through core, captured
// by reference: core has to outlive the script class that keeps these lambdas.
void addImageParticleMethods(bind::ClassBuilder<StillFrameScriptDataItem>& image, StillFrameCore& core)
{
    using Carrier = StillFrameScriptDataItem;
    // The clock is read when a script calls the method, not when it is registered, so a restart or
    // pause counts from the moment of the call. The lambda is copied into both methods below, and
    // each copy refers to the same core.
    const auto now = [&core] {
        // Both the layer and its host may be absent; either gap leaves host null, and a default
        // CurrentTime stands in, so resetParticle and pauseParticle still run.
        StillFrameHost* host = core.data() ? core.data()->host() : nullptr;
        return host ? host->currentTime() : CurrentTime();
    };
    // The setters store the value as given, with no range check here. Since setParticle moves the
    // emission point to the middle, a script that wants another point sets particle_x and
    // particle_y after it.
    image
        .property("particle_order", [](const Carrier& item) { return item.particles.order; },
            [](Carrier& item, int32_t v) { item.particles.order = v; },
            "The draw order of its particle effect, like `order` (0 at first).")
        .property("particle_x", [](const Carrier& item) { return item.particles.x; },
            [](Carrier& item, float v) { item.particles.x = v; },
            "Where its particle effect is emitted from, right of its left edge (setParticle puts it in the middle).")
        .property("particle_y", [](const Carrier& item) { return item.particles.y; },
            [](Carrier& item, float v) { item.particles.y = v; }, "The same, below its top edge.")
        .property("particle_mask_power", [](const Carrier& item) { return item.particles.maskPower; },
            [](Carrier& item, float v) { item.particles.maskPower = v; },
            "How many points the effect emits from its mask, as a factor of each point of the mask.")
        .method("setParticle",
            [&core](Carrier& item, const char* name) {
                // The test for a layer comes first because the next operand dereferences it;
                // without a layer the script gets false and the item's effect stays as it was.
                return core.data() && item.particles.set(*core.data(), item, name);
            },
            "Gives it the particle effect of that name, emitted from its middle and drawn at particle_order; a "
            "name ending in \"_bg\" asks the effect to draw as a background; \"\" removes it. False, logged, when "
            "the effect cannot be made.")
        .method("resetParticle", [now](Carrier& item) { return item.particles.reset(now()); },
            "Restarts every layer of its particle effect now; false without one.")
        .method("pauseParticle", [now](Carrier& item, bool paused) { return item.particles.pause(paused, now()); },
            "Pauses its particle effect (true) or plays it afresh (false); false without one.")
        .method("setParticleMask", [](Carrier& item, const char* name) { return item.loadParticleMask(name); },
            "The effect emits from the opaque points of that texture laid over the item, at random as opaque "
            "as they are; false, logged, when there is no such texture.")
        .method("setParticleEffect",
            [](Carrier& item, int32_t effect, bool play) { item.particles.setEffect(effect, play); },
            "Ties the particle effect to an item effect (Image.Show ..): true plays it while that effect runs, "
            "false pauses it while that effect runs.")
        .method("testParticleEffect",
            [](const Carrier& item, int32_t effect, bool play) { return item.particles.testEffect(effect, play); },
            "Whether the particle effect is tied to that item effect that way.")
        .method("resetParticleEffect", [](Carrier& item) { item.particles.resetEffects(); },
            "Unties the particle effect from every item effect.");
}

} // namespace kv
