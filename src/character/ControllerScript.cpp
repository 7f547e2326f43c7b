/*
 * Binds the script class's methods to the controller behind a model's slot. A script reference
 * carries a serial number, which each call turns back into the live slot or into one shared
 * placeholder; the method tells the two apart before it does anything else. Methods that need a
 * ModelController do nothing, or answer false, when the slot holds none. Methods that the slot
 * interface also offers fall back to the slot's own version in that case.
 */
#include "character/ControllerScript.h"

#include "character/ControllerSlot.h"
#include "character/ModelController.h"
#include "core/log/Logger.h"
#include "core/math/Vector3.h"
#include "core/script/bind/ClassBuilder.h"
#include "core/util/StringUtils.h"

#include <string>

namespace kv {

namespace {

// What a reference to a deleted controller resolves to.
ModelControllerSlot& goneController()
{
    // One object stands for every deleted controller, so comparing addresses is enough to
    // recognise it. It has to stay a single static: a second instance would pass the check in
    // controllerAlive as a live slot.
    static ModelControllerSlot gone(ModelControllerType::None);
    return gone;
}

bind::HandlePolicy controllerScriptHandles()
{
    bind::HandlePolicy handles;
    // The serial is looked up on every call and no pointer is kept between calls. An unknown
    // serial gives the placeholder rather than null, so the methods below can take their slot by
    // reference and report the loss themselves.
    handles.resolve = [](void*, uint64_t handle) -> void* {
        ModelControllerSlot* live = ModelControllerSlot::bySerial(handle);
        return live ? live : &goneController();
    };
    handles.toHandle = [](void*, void* object) -> uint64_t {
        return static_cast<ModelControllerSlot*>(object)->serial();
    };
    return handles;
}

// False, logged, for a reference whose controller is gone.
bool controllerAlive(const ModelControllerSlot& self)
{
    if (&self != &goneController())
        return true;
    return logger().error("Try to use null controller object");
}

// Null has two causes here: the controller is gone, which is logged, or the slot is alive but is
// not a ControllerSlot, which is silent. Callers that must treat the two differently call
// controllerAlive themselves.
ModelController* controllerOf(ModelControllerSlot& self)
{
    return controllerAlive(self) ? ControllerSlot::of(&self) : nullptr;
}

const ModelController* controllerOf(const ModelControllerSlot& self)
{
    // The cast only reaches the overload above, which changes nothing in the slot; the result is
    // const again for the caller.
    return controllerOf(const_cast<ModelControllerSlot&>(self));
}

std::string controllerText(const char* text)
{
    // Constructing a std::string from a null pointer is undefined, so a null argument becomes an
    // empty text before it reaches the controller.
    return text ? text : "";
}

} // namespace

void registerControllerScript(lua_State* L)
{
    using Self = ModelControllerSlot;
    bind::ClassBuilder<Self>(L, "Controller")
        .handles(controllerScriptHandles())
        .classof("Controller")
        .method("setCharacterSpeed",
            [](Self& self, int index, float value) {
                // The null test comes first in the expression, so a missing controller answers
                // false and the speed table is left alone.
                ModelController* controller = controllerOf(self);
                return controller && controller->setCharacterSpeed(index, value);
            },
            "(cell, speed): a cell 0 to 8 of a character's or boat's direct-control speed table (walk, walk "
            "sideways, crouched, running, ... in pairs); false, logged, for another cell or kind.")
        .method("isItem",
            [](const Self& self) {
                const ModelController* controller = controllerOf(self);
                return controller && controller->isItem();
            },
            "Whether the character holds its item.")
        .method("isCrouch",
            [](const Self& self) {
                const ModelController* controller = controllerOf(self);
                return controller && controller->isCrouch();
            },
            "Whether the character crouches.")
        .method("isRun",
            [](const Self& self) {
                // The alive check stands apart from the lookup because a null controller further
                // down must mean only "a slot of another kind". Without it the placeholder would
                // be asked for its own isRun and the script would get an answer with no message.
                if (!controllerAlive(self))
                    return false;
                const ModelController* controller = ControllerSlot::of(const_cast<Self*>(&self));
                return controller ? controller->isRun() : self.isRun();
            },
            "Whether the controller runs rather than walks.")
        .method("setLimits",
            [](Self& self, float x, float y, float z) {
                // There is no result to return, so a script cannot tell from the call whether the
                // limits were taken; a deleted controller shows only in the log.
                if (ModelController* controller = controllerOf(self))
                    controller->setLimits(Vector3 {x, y, z});
            },
            "(x, y, z): how far a position controller lets the model be pushed off its base pose along each "
            "of the pose's axes.")
        .method("setEvent",
            [](Self& self, const char* event, const char* handler) {
                ModelController* controller = controllerOf(self);
                return controller && controller->setEvent(controllerText(event), controllerText(handler));
            },
            "(event, handler): the global function called when the walk reaches the event (\"OnMoveDone\", "
            "\"OnBeforeMoveDone\", \"OnActionDone\"); false, logged, for another event or a controller "
            "without events.")
        .method("stay",
            [](Self& self) {
                // Same order as in isRun: first rule out a deleted controller, then prefer the
                // held ModelController, then use the slot's own stay.
                if (!controllerAlive(self))
                    return false;
                ModelController* controller = ControllerSlot::of(&self);
                return controller ? controller->stay() : self.stay();
            },
            "Stops where the model stands.")
        .method("go2waypoint",
            [](Self& self, const char* waypoint) {
                if (!controllerAlive(self))
                    return false;
                ModelController* controller = ControllerSlot::of(&self);
                // The two branches pass different texts: a ModelController gets the whole
                // argument, while another slot gets it through boundedName. The false matches what
                // ControllerSlot::go2waypoint passes when the model gives the order.
                return controller ? controller->go2waypoint(controllerText(waypoint), false)
                                  : self.go2waypoint(boundedName(waypoint));
            },
            "(text): walks to the nearest of the listed waypoints (\"a,b;c\"), or with \"{name}\" to the "
            "aim point of that name, optionally performing an action on arrival (\"{door==open}\").")
        .method("go2trajectory",
            [](Self& self, const char* waypoint) {
                ModelController* controller = controllerOf(self);
                // Scripts pass false here, whereas the "go2trajectory " role in
                // ControllerSlot::call passes true, so the two routes to the same operation are
                // not interchangeable.
                return controller && controller->go2trajectory(controllerText(waypoint), false);
            },
            "(waypoint): walks along the waypoint's trajectory from its nearest segment.")
        .method("follow2model",
            [](Self& self, const char* object, float radius, float distance) {
                if (!controllerAlive(self))
                    return false;
                ModelController* controller = ControllerSlot::of(&self);
                return controller ? controller->follow2model(controllerText(object), radius, distance)
                                  : self.follow2model(controllerText(object), radius, distance);
            },
            "(object, radius, distance): follows the model of that name, keeping the distance.")
        .method("getState",
            [](const Self& self, const char* attribute) {
                // Both returns must have the same type for the lambda's return type to be deduced,
                // hence std::string() and not a bare "".
                if (!controllerAlive(self))
                    return std::string();
                const ModelController* controller = ControllerSlot::of(const_cast<Self*>(&self));
                return controller ? controller->getState(controllerText(attribute))
                                  : self.getState(controllerText(attribute));
            },
            "(attribute): the name of the current value of \"stance\", \"movement\", \"direction\", "
            "\"action\" or \"look\"; \"\", logged, for another attribute or a controller without a state.")
        .method("setCrouch",
            [](Self& self, bool on) {
                // This setter and those below go through controllerOf alone, so a slot of another
                // kind ignores them without a message.
                if (ModelController* controller = controllerOf(self))
                    controller->setCrouch(on);
            },
            "(on): crouches or stands up.")
        .method("flipCrouch",
            [](Self& self) {
                if (ModelController* controller = controllerOf(self))
                    controller->flipCrouch();
            },
            "Crouches when standing, stands when crouching.")
        .method("setItem",
            [](Self& self, bool on) {
                if (ModelController* controller = controllerOf(self))
                    controller->setItem(on);
            },
            "(on): takes the item in hand or puts it away.")
        .method("flipItem",
            [](Self& self) {
                if (ModelController* controller = controllerOf(self))
                    controller->flipItem();
            },
            "Takes the item in hand or puts it away, whichever it is not.")
        .method("setRun",
            [](Self& self, bool on) {
                // A slot of another kind ignores this call, although isRun still answers for such
                // a slot.
                if (ModelController* controller = controllerOf(self))
                    controller->setRun(on);
            },
            "(on): runs or walks.")
        .method("flipRun",
            [](Self& self) {
                if (ModelController* controller = controllerOf(self))
                    controller->flipRun();
            },
            "Runs when walking, walks when running.");
}

} // namespace kv
