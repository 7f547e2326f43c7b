/*
 * Exposes the envelope to Lua as a class whose calls prepare, start and stop it. update is not
 * among the methods, so a script sets the course while the owner of the envelope advances its
 * time.
 */
#include "core/util/BlenderScript.h"

#include "core/script/bind/ClassBuilder.h"
#include "core/util/BlenderHeader.h"

namespace kv {

void registerBlenderScript(lua_State* L)
{
    bind::ClassBuilder<BlenderHeader>(L, "Blender")
        .constructor<>("A stopped envelope from 0 to 1 with no fades set.")
        .method("start", &BlenderHeader::setStart,
            "(time, seconds): fades in from low (or the present weight) to high over the seconds, starting at the "
            "time on the envelope's clock; clears the fade-out. False, logged, for a negative value.")
        .method("finish", &BlenderHeader::setFinish,
            "(time, seconds): fades out to low over the seconds, starting at the time on the envelope's clock. "
            "False, logged, for a negative value.")
        .method("high",
                [](BlenderHeader& self, float value) {
                    // Only the field changes; a ramp already set up keeps its goal, so high has to
                    // be set before start to count for that fade-in.
                    self.high = value;
                    return true;
                },
            "Sets the weight the fade-in reaches (1 at first); true.")
        .method("low",
                [](BlenderHeader& self, float value) {
                    // Read by start on a stopped envelope and again by finish. Changed between the
                    // two, it moves the end of the fade-out but not the beginning of the fade-in.
                    self.low = value;
                    return true;
                },
            "Sets the weight before the fade-in and after the fade-out (0 at first); true.")
        .method("run", &BlenderHeader::run,
            "Starts the envelope's clock from 0 at weight 0; false when it already runs with a weight.")
        .method("stop", &BlenderHeader::stop, "Stops the envelope at weight 0.")
        .method("enabled", &BlenderHeader::enabled, "Whether it runs with a weight above 0.")
        .classof("Blender");
}

} // namespace kv
