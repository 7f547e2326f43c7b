#include "input/InputScript.h"

#include "core/script/bind/ClassBuilder.h"
#include "core/script/bind/Module.h"
#include "input/InputButtonScript.h"
#include "input/InputCore.h"

#include <string>

namespace kv {

void registerInputCoreScript(lua_State* L, InputCore& input)
{
    registerInputButtonValueScript(L);
    InputCore* core = &input;
    bind::ClassBuilder<InputVirtualDevices>(L, "InputCore")
        .classof("InputCore")
        .property("setup", [](InputVirtualDevices& self) -> InputSetup& { return self.setup(); })
        .property("cursor", [](InputVirtualDevices& self) -> InputVirtualPointer& { return self.cursor(); })
        .property("button", [](InputVirtualDevices& self) -> InputVirtualButton& { return self.keys(); })
        .method("lock", [core](InputVirtualDevices&) { core->lock(); })
        .method("unlock", [core](InputVirtualDevices&) { core->unlock(); })
        .method("isLocked", [core](const InputVirtualDevices&) { return core->isLocked(); })
        .note("`lock` drops key data from now on (the pointer still moves); `unlock` drains the devices and "
              "takes keys again.");
    bind::Module(L).global("input", input.virtualDevices());
}

void registerInputSetupScript(lua_State* L)
{
    bind::ClassBuilder<InputSetup>(L, "InputSetup")
        .classof("InputSetup")
        .field("button_hold_limit", &InputSetup::buttonHoldLimit)
        .field("button_repeat_period", &InputSetup::buttonRepeatPeriod);
}

void registerInputCursorScript(lua_State* L)
{
    bind::ClassBuilder<InputVirtualPointer>(L, "InputCursor")
        .classof("InputCursor")
        .method("setCursorFromFile",
                [](InputVirtualPointer& self, const char* name) { self.setCursorFromFile(name ? name : ""); })
        .method("set", [](InputVirtualPointer& self, float x, float y) { self.set(x, y); })
        .method("resetLimit", [](InputVirtualPointer& self) { self.resetLimit(); })
        .property("x", [](const InputVirtualPointer& self) { return self.x; })
        .property("y", [](const InputVirtualPointer& self) { return self.y; })
        .field("minX", &InputVirtualPointer::minX)
        .field("minY", &InputVirtualPointer::minY)
        .field("maxX", &InputVirtualPointer::maxX)
        .field("maxY", &InputVirtualPointer::maxY)
        .note("The position is in the 1024 x 768 virtual screen. `x` and `y` follow the system cursor while the "
              "camera mode enables the cursor; `set` moves both. Writing a limit clamps at the next move.");
}

} // namespace kv
