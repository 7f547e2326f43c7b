/*
 * Binds the input objects to Lua: the global `input`, the button timing and the cursor. The script
 * class called InputCore wraps InputVirtualDevices, and its setup, cursor and button properties
 * hand out references to the engine's own objects, so a script's write takes effect on the running
 * input. Locking is the exception, as it goes through the InputCore passed at registration. Cursor
 * coordinates from scripts pass a finite-number check before they are stored.
 */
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
    // The lambdas below capture this pointer by value and stay with the Lua state, so the input
    // core must live as long as scripts can call them.
    InputCore* core = &input;
    bind::ClassBuilder<InputVirtualDevices>(L, "InputCore")
        .classof("InputCore")
        .property("setup", [](InputVirtualDevices& self) -> InputSetup& { return self.setup(); },
            "The buttons' timing.")
        .property("cursor", [](InputVirtualDevices& self) -> InputVirtualPointer& { return self.cursor(); },
            "The cursor on the 1024 x 768 virtual screen.")
        .property("button", [](InputVirtualDevices& self) -> InputVirtualButton& { return self.keys(); },
            "The 73 virtual buttons and the script event texts they post.")
        .method("lock", [core](InputVirtualDevices&) { core->lock(); },
            "Drops key data from now on (the pointer still moves); logged.")
        .method("unlock", [core](InputVirtualDevices&) { core->unlock(); },
            "Drops the keys that came meanwhile and takes keys again; logged.")
        .method("isLocked", [core](const InputVirtualDevices&) { return core->isLocked(); },
            "Whether lock is in force.")
        .note("`lock` drops key data from now on (the pointer still moves); `unlock` drains the devices and "
              "takes keys again.");
    // The global is the virtual devices object inside the core, the type the class above is built
    // for; lock, unlock and isLocked reach the core itself through the captured pointer.
    bind::Module(L).global("input", input.virtualDevices(),
        "The keyboard, the mouse and the joysticks as the game sees them.");
}

void registerInputSetupScript(lua_State* L)
{
    // Plain fields without a check: what a script writes is stored as it is, unlike the cursor's
    // coordinates.
    bind::ClassBuilder<InputSetup>(L, "InputSetup")
        .classof("InputSetup")
        .field("button_hold_limit", &InputSetup::buttonHoldLimit,
            "Seconds: a press longer than this is a hold, and two presses closer than this a double press (0.5).")
        .field("button_repeat_period", &InputSetup::buttonRepeatPeriod,
            "Seconds between the repeats of a held button that repeats (0.5).");
}

namespace {

// The cursor's place and limits are saved, and a restore refuses one that is
// not a finite number; so does the script that sets it, as a script error.
float finiteCoordinate(float value)
{
    // NaN and both infinities are refused here. Finite values pass unchanged, even those outside
    // the 1024 x 768 screen; this function does not clamp.
    if (!std::isfinite(value))
        throw std::invalid_argument("a cursor coordinate must be a finite number");
    return value;
}

// Builds the setter for one limit from a pointer to the member, so the four limits share one
// check. The check runs before the assignment: when it throws, the old limit stays.
auto cursorLimit(float InputVirtualPointer::*limit)
{
    return [limit](InputVirtualPointer& self, float value) { self.*limit = finiteCoordinate(value); };
}

} // namespace

void registerInputCursorScript(lua_State* L)
{
    using Pointer = InputVirtualPointer;
    // x and y have no setter, so a script moves the cursor through `set`. There both arguments are
    // checked before the call, and a bad y therefore leaves x untouched as well. A null file name
    // is passed on as an empty one.
    bind::ClassBuilder<Pointer>(L, "InputCursor")
        .classof("InputCursor")
        .method("setCursorFromFile",
                [](Pointer& self, const char* name) { self.setCursorFromFile(name ? name : ""); },
            "Makes cursor/<name>.png beside the game the hardware cursor (a bare name, no folder); a failure is "
            "logged once for as long as that name keeps failing.")
        .method("set", [](Pointer& self, float x, float y) { self.set(finiteCoordinate(x), finiteCoordinate(y)); },
            "(x, y): moves the cursor and the system's pointer there, then keeps it inside the limits.")
        .method("resetLimit", [](Pointer& self) { self.resetLimit(); },
            "Sets the limits back to the whole screen, 0, 0 to 1023, 767.")
        .property("x", [](const Pointer& self) { return self.x; }, "Across, 0 at the left.")
        .property("y", [](const Pointer& self) { return self.y; }, "Down, 0 at the top.")
        .property("minX", [](const Pointer& self) { return self.minX; }, cursorLimit(&Pointer::minX),
            "The least x the cursor takes (0).")
        .property("minY", [](const Pointer& self) { return self.minY; }, cursorLimit(&Pointer::minY),
            "The least y the cursor takes (0).")
        .property("maxX", [](const Pointer& self) { return self.maxX; }, cursorLimit(&Pointer::maxX),
            "The greatest x the cursor takes (1023).")
        .property("maxY", [](const Pointer& self) { return self.maxY; }, cursorLimit(&Pointer::maxY),
            "The greatest y the cursor takes (767).")
        .note("The position is in the 1024 x 768 virtual screen. `x` and `y` follow the system cursor while the "
              "camera mode enables the cursor; `set` moves both. Writing a limit clamps at the next move. A place or "
              "limit that is not a finite number (NaN, math.huge) is a script error.");
}

} // namespace kv
