#include "core/util/BlenderScript.h"

#include "core/script/bind/ClassBuilder.h"
#include "core/util/BlenderHeader.h"

namespace kv {

void registerBlenderScript(lua_State* L)
{
    bind::ClassBuilder<BlenderHeader>(L, "Blender")
        .constructor<>()
        .method("start", &BlenderHeader::setStart)
        .method("finish", &BlenderHeader::setFinish)
        .method("high",
                [](BlenderHeader& self, float value) {
                    self.high = value;
                    return true;
                })
        .method("low",
                [](BlenderHeader& self, float value) {
                    self.low = value;
                    return true;
                })
        .method("run", &BlenderHeader::run)
        .method("stop", &BlenderHeader::stop)
        .method("enabled", &BlenderHeader::enabled)
        .classof("Blender");
}

} // namespace kv
