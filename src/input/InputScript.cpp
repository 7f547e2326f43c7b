#include "input/InputScript.h"

#include "core/script/bind/ClassBuilder.h"
#include "core/script/bind/Module.h"
#include "input/InputButtonScript.h"
#include "input/InputCore.h"

#include <cmath>
#include <stdexcept>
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

namespace {

// The cursor's place and limits are saved, and a restore refuses one that is
// not a finite number; so does the script that sets it, as a script error.
float finiteCoordinate(float value)
{
    if (!std::isfinite(value))
        throw std::invalid_argument("a cursor coordinate must be a finite number");
    return value;
}

auto cursorLimit(float InputVirtualPointer::*limit)
{
    return [limit](InputVirtualPointer& self, float value) { self.*limit = finiteCoordinate(value); };
}

} // namespace

void registerInputCursorScript(lua_State* L)
{
    using Pointer = InputVirtualPointer;
    bind::ClassBuilder<Pointer>(L, "InputCursor")
        .classof("InputCursor")
        .method("setCursorFromFile",
                [](Pointer& self, const char* name) { self.setCursorFromFile(name ? name : ""); })
        .method("set", [](Pointer& self, float x, float y) { self.set(finiteCoordinate(x), finiteCoordinate(y)); })
        .method("resetLimit", [](Pointer& self) { self.resetLimit(); })
        .property("x", [](const Pointer& self) { return self.x; })
        .property("y", [](const Pointer& self) { return self.y; })
        .property("minX", [](const Pointer& self) { return self.minX; }, cursorLimit(&Pointer::minX))
        .property("minY", [](const Pointer& self) { return self.minY; }, cursorLimit(&Pointer::minY))
        .property("maxX", [](const Pointer& self) { return self.maxX; }, cursorLimit(&Pointer::maxX))
        .property("maxY", [](const Pointer& self) { return self.maxY; }, cursorLimit(&Pointer::maxY))
        .note("The position is in the 1024 x 768 virtual screen. `x` and `y` follow the system cursor while the "
              "camera mode enables the cursor; `set` moves both. Writing a limit clamps at the next move. A place or "
              "limit that is not a finite number (NaN, math.huge) is a script error.");
}

} // namespace kv
