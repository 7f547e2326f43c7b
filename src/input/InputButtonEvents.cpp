// What the virtual buttons do with key events, frames and the wheel: the
// behaviour flags turn presses and releases into button events, and each
// button reacts by its row of the reaction table.
#include "core/log/Logger.h"
#include "core/script/ScriptEngine.h"
#include "core/time/CurrentTime.h"
#include "input/CameraModeRouting.h"
#include "input/DeviceKeyTables.h"
#include "input/InputCameraControl.h"
#include "input/InputDevice.h"
#include "input/InputHost.h"
#include "input/InputSetup.h"
#include "input/InputVirtualButton.h"
#include "input/InputModelController.h"

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

constexpr int32_t KEY_F4 = 106;
constexpr int32_t MOUSE_LEFT_BUTTON = 0;
constexpr int32_t CAMERA_ROUTE_POINTER = 2;
constexpr int32_t FIRST_HOT_BUTTON = 41;
constexpr int32_t FIRST_DEBUG_BUTTON = 50;
constexpr int32_t FIRST_F_BUTTON = 60;

// The walking directions: their buttons, held flags' texts, camera keys.
struct Direction {
    int32_t downText;
    int32_t upText;
    uint32_t cameraKey;
};

// Indexed by direction number, which is the button minus BUTTON_FORWARD. The flag arrays in
// moveDirection and releaseStuckDirections follow the same order, so a reordering has to be made
// in all three.
constexpr Direction DIRECTIONS[4] = {
    {TEXT_FORWARD_DOWN, TEXT_FORWARD_UP, InputCameraControl::MOVE_FORWARD},
    {TEXT_BACK_DOWN, TEXT_BACK_UP, InputCameraControl::MOVE_BACKWARD},
    {TEXT_LEFT_DOWN, TEXT_LEFT_UP, InputCameraControl::MOVE_LEFT},
    {TEXT_RIGHT_DOWN, TEXT_RIGHT_UP, InputCameraControl::MOVE_RIGHT},
};

// The buttons whose click only posts a text, and that text.
int32_t clickText(int32_t button)
{
    switch (button) {
    case BUTTON_SPECIAL1: return TEXT_GAME_MENU;
    case BUTTON_HINT: return TEXT_HINT;
    case BUTTON_SWITCHCAMERA: return TEXT_CAMERA;
    case 14: return TEXT_NEXT_ITEM;
    case 15: return TEXT_PREV_ITEM;
    case 29: return TEXT_SCROLL_UP;
    case 30: return TEXT_SCROLL_DOWN;
    case 31: return TEXT_MAIN_MENU;
    case 32: return TEXT_GAME_MENU;
    case 33: return TEXT_GAME_MENU_INVENTORY;
    case 34: return TEXT_GAME_MENU_DIALOGS;
    case 35: return TEXT_GAME_MENU_REPORTS;
    case 36: return TEXT_GAME_MENU_DOCUMENTS;
    case 37: return TEXT_GAME_MENU_MAPS;
    case 38: return TEXT_QUICK_SAVE;
    case 39: return TEXT_QUICK_LOAD;
    case 40: return TEXT_PAUSE;
    default: break;
    }
    // Each run maps by its distance from the first button, so the texts must stay in the same
    // order as the buttons: button 43 gives TEXT_HOT1 + 2.
    if (button >= FIRST_HOT_BUTTON && button < FIRST_DEBUG_BUTTON)
        return TEXT_HOT1 + (button - FIRST_HOT_BUTTON);
    if (button >= FIRST_DEBUG_BUTTON && button < FIRST_F_BUTTON)
        return TEXT_DEBUG0 + (button - FIRST_DEBUG_BUTTON);
    if (button >= FIRST_F_BUTTON && button < BUTTON_QUIT)
        return TEXT_F1 + (button - FIRST_F_BUTTON);
    // Not a text index: post drops it through its range check, so a button without a text does
    // nothing.
    return -1;
}

} // namespace

bool InputVirtualButton::altHeld() const
{
    return (modifierMask_ & INPUT_MODIFIER_ALT) != 0 && (modifierMask_ & INPUT_MODIFIER_OTHERS) == 0;
}

namespace {

// What a saved game keeps of an event text: up to its first zero byte, at
// most the capacity. A longer text is cut here, where the script sets it,
// and the cut is logged, so what the script reads back is what a restore
// gives.
std::string savedEventText(const std::string& value)
{
    // Without a zero byte, find gives the largest size_t and the capacity wins. For a short text
    // the result can exceed its size, which logs nothing and lets substr keep the whole text.
    const size_t kept = std::min(value.find('\0'), InputVirtualButton::TEXT_CAPACITY);
    if (kept < value.size())
        logger().scriptError("Input event text of %zu bytes is cut to its first %zu", value.size(), kept);
    return value.substr(0, kept);
}

} // namespace

void InputVirtualButton::setText(int32_t text, const std::string& value)
{
    // A bad index throws here, a negative one too since the cast makes it huge, while post
    // silently ignores one.
    texts_.at(static_cast<size_t>(text)) = savedEventText(value);
}

void InputVirtualButton::setOnCatch(const std::string& value)
{
    onCatch_ = savedEventText(value);
}

void InputVirtualButton::post(int32_t text)
{
    if (host_ && text >= 0 && text < INPUT_BUTTON_TEXT_COUNT)
        host_->postEventText(texts_[static_cast<size_t>(text)]);
}

// One key event passes through stages, and each may end it: the host, the Alt+F4 script, the catch
// mode, and last the buttons bound to the key.
void InputVirtualButton::keyEvent(const CurrentTime& time, int32_t code, bool down)
{
    struct ModifierKey {
        int32_t code;
        uint32_t bit;
    };
    static constexpr ModifierKey MODIFIER_KEYS[] = {
        {135, INPUT_MODIFIER_LCONTROL}, {136, INPUT_MODIFIER_LALT}, {137, INPUT_MODIFIER_LSHIFT},
        {139, INPUT_MODIFIER_RCONTROL}, {140, INPUT_MODIFIER_RALT}, {141, INPUT_MODIFIER_RSHIFT},
    };
    // Done before any early return, so the mask stays true to the keys even when the host takes
    // the event.
    for (const ModifierKey& key : MODIFIER_KEYS) {
        if (key.code == code)
            modifierMask_ = down ? (modifierMask_ | key.bit) : (modifierMask_ & ~key.bit);
    }
    if (host_ && host_->dispatchKey(code, down)) {
        // The key was taken: the first button bound to it forgets its press.
        for (InputVirtualButtonValue& button : values) {
            if (button.bound(code)) {
                button.clearState();
                break;
            }
        }
        return;
    }
    // Tested before the catch mode, so this combination cannot be caught as a binding.
    if (altHeld() && code == KEY_F4) {
        if (host_)
            host_->runScript("system_event_exit_alt_f4");
        return;
    }
    // A release passes on, so the mode waits for a press. It is switched off before the text is
    // posted, so what reacts to the text can start another catch without it being undone here.
    if (catchMode && down) {
        catchedButton = code;
        catchMode = false;
        if (host_)
            host_->postEventText(onCatch_);
        return;
    }
    const double t = time.real.time;
    const double holdLimit = setup_.buttonHoldLimit;
    // There is no break: a key bound to several buttons drives each of them, in index order.
    for (int32_t index = 0; index < INPUT_VIRTUAL_BUTTON_COUNT; ++index) {
        InputVirtualButtonValue& button = values[static_cast<size_t>(index)];
        if (!button.bound(code))
            continue;
        if (down) {
            button.pressTime = t;
            button.down = true;
            if ((button.flags & BUTTON_DOUBLE_PRESS) != 0) {
                // Zero means that no first press is waiting. The first press of a pair is only
                // noted here and fires no click, even with BUTTON_CLICK_ON_PRESS.
                if (button.doublePressTime <= 0.0) {
                    button.doublePressTime = t;
                } else {
                    const double gap = t - button.doublePressTime;
                    button.doublePressTime = 0.0;
                    // With the press time at zero, the release counts as a long one, so no
                    // short-release click follows the double. For the same reason a BUTTON_HOLD
                    // button still down gets its BEGIN at the next update.
                    button.pressTime = 0.0;
                    if (gap < holdLimit) {
                        fireEvent(index, BUTTON_EVENT_DOUBLE, time);
                    } else {
                        // Too late for a pair, so this press counts as a click and becomes the
                        // first press of the next pair. With a limit of 0.3, presses at 10.0 and
                        // 10.2 make a double; at 10.0 and 10.5 they end up here, unless update has
                        // already dropped the first.
                        if ((button.flags & BUTTON_CLICK_ON_PRESS) != 0)
                            fireEvent(index, BUTTON_EVENT_CLICK, time);
                        button.doublePressTime = t;
                    }
                }
            } else if ((button.flags & BUTTON_CLICK_ON_PRESS) != 0) {
                fireEvent(index, BUTTON_EVENT_CLICK, time);
            }
            if ((button.flags & BUTTON_BEGIN_ON_PRESS) != 0)
                fireEvent(index, BUTTON_EVENT_BEGIN, time);
        } else {
            // The click needs a press that was seen here, so a release after reset or after a
            // press the host took gives none. The END below has no such condition, so that a held
            // state is let go in any case.
            if (button.down && (button.flags & BUTTON_CLICK_ON_RELEASE) != 0)
                fireEvent(index, BUTTON_EVENT_CLICK, time);
            if ((button.flags & BUTTON_END_ON_RELEASE) != 0)
                fireEvent(index, BUTTON_EVENT_END, time);
            button.down = false;
            button.holdFired = false;
            const double held = t - button.pressTime;
            // The length of the press chooses between the two: with a limit of 0.3, a press at
            // 10.0 released at 10.1 is a click, and released at 10.5 it ends the hold.
            if (held >= holdLimit) {
                if ((button.flags & BUTTON_HOLD) != 0)
                    fireEvent(index, BUTTON_EVENT_END, time);
            } else if ((button.flags & BUTTON_CLICK_ON_SHORT_RELEASE) != 0) {
                fireEvent(index, BUTTON_EVENT_CLICK, time);
            }
        }
    }
}

// Fires what depends on time passing rather than on a key event: hold begins, repeats and the
// expiry of a first press. It has to run regularly and on the same clock as keyEvent.
void InputVirtualButton::update(const CurrentTime& time)
{
    const double t = time.real.time;
    const double holdLimit = setup_.buttonHoldLimit;
    const double period = setup_.buttonRepeatPeriod;
    for (int32_t index = 0; index < INPUT_VIRTUAL_BUTTON_COUNT; ++index) {
        InputVirtualButtonValue& button = values[static_cast<size_t>(index)];
        if (button.action0 == INPUT_ACTION_NONE && button.action1 == INPUT_ACTION_NONE)
            continue;
        // holdFired lets BEGIN out once per press; the release clears it for the next one.
        if ((button.flags & BUTTON_HOLD) != 0 && button.down && !button.holdFired && t - button.pressTime > holdLimit) {
            button.holdFired = true;
            fireEvent(index, BUTTON_EVENT_BEGIN, time);
        }
        if (button.doublePressTime != 0.0 && t - button.doublePressTime > holdLimit)
            button.doublePressTime = 0.0;
        if ((button.flags & BUTTON_REPEAT) != 0 && button.down && t - button.pressTime > period) {
            // Moved on by one period rather than set to now, so late frames do not slow the
            // rhythm: with a period of 0.5 and a press at 10.0, an update at 10.6 clicks and the
            // next click is due after 11.0. The release then measures its hold from this moved
            // time.
            button.pressTime += period;
            fireEvent(index, BUTTON_EVENT_CLICK, time);
        }
    }
    releaseStuckDirections(time);
}

// A key's release can miss the buttons, for instance when the host takes it, so held directions
// are compared with the devices' own key state. The release goes through moveDirection, which
// posts the up text and clears the flag, so it happens once. Without devices, each held direction
// is released.
void InputVirtualButton::releaseStuckDirections(const CurrentTime& time)
{
    bool* const held[4] = {&forwardHeld, &backHeld, &stepLeftHeld, &stepRightHeld};
    for (int32_t direction = 0; direction < 4; ++direction) {
        if (!*held[direction])
            continue;
        const InputVirtualButtonValue& button = values[static_cast<size_t>(BUTTON_FORWARD + direction)];
        bool down = false;
        if (devices_) {
            for (const int32_t code : {button.action0, button.action1}) {
                // Zero stands for a code with no keyboard key behind it, an unbound slot included,
                // and is not asked for.
                const int32_t dik = keyCodeToDik(code);
                down = down || (dik != 0 && devices_->keyDown(static_cast<uint32_t>(dik)));
            }
            // Forward stays while the left button drives it (special0).
            if (direction == 0)
                down = down || devices_->mouseButtonDown(MOUSE_LEFT_BUTTON);
        }
        if (!down)
            moveDirection(direction, false, time);
    }
}

void InputVirtualButton::wheelEvent(float value)
{
    // A remainder of the opposite sign is dropped, so a turn the other way starts from zero. This
    // also clears the overshoot that a small turn leaves behind.
    if ((value < 0.0f && wheelAccumulator > 0.0) || (value > 0.0f && wheelAccumulator < 0.0))
        wheelAccumulator = 0.0;
    wheelAccumulator += value * WHEEL_STEP;
    if (wheelAccumulator == 0.0)
        return;
    int32_t n = 0;
    // The body runs at least once, so even a small turn scrolls: 0.4 posts one up and leaves -0.6.
    // Since n grows as the accumulator shrinks, 3.0 posts two and leaves 1.0 for the next event.
    do {
        if (wheelAccumulator < 0.0) {
            post(TEXT_SCROLL_DOWN);
            wheelAccumulator += 1.0;
        } else {
            post(TEXT_SCROLL_UP);
            wheelAccumulator -= 1.0;
        }
        ++n;
    } while (std::abs(wheelAccumulator) > n);
}

// Drops the input state directly: no up text is posted and the controller is not told. Bindings,
// event texts and the catch mode are not assigned here.
void InputVirtualButton::reset()
{
    for (InputVirtualButtonValue& button : values)
        button.clearState();
    modifierMask_ = 0;
    moveModeHeld = false;
    wheelAccumulator = 0.0;
    forwardHeld = backHeld = stepLeftHeld = stepRightHeld = false;
    fill_dik_to_vk_to_engine_maps();
}

void InputVirtualButton::fill_dik_to_vk_to_engine_maps()
{
    // The physical key behind each keyboard code is its scan code, which the
    // device set answers for directly: no virtual-key map is needed.
    keyCodeToDik_.clear();
    // Starts at 1 because keyCodeToDik answers 0 for not found. The keyboard table gives each code
    // one offset, so no entry overwrites another: 0x3E is stored under 106.
    for (uint32_t dik = 1; dik < 0x100; ++dik) {
        const int32_t code = keyCodeFromDeviceOffset(INPUT_KIND_KEYBOARD, dik);
        if (code != INPUT_ACTION_NONE)
            keyCodeToDik_[code] = static_cast<int32_t>(dik);
    }
}

int32_t InputVirtualButton::keyCodeToDik(int32_t code) const
{
    const auto found = keyCodeToDik_.find(code);
    return found == keyCodeToDik_.end() ? 0 : found->second;
}

// A narrower set than controllerMode, which adds modes 9 and 10. Without a host the mode is 0 and
// both are false.
bool InputVirtualButton::walkingMode() const
{
    const int32_t mode = host_ ? host_->effectiveCameraMode() : 0;
    return mode == 1 || mode == 11;
}

bool InputVirtualButton::controllerMode() const
{
    const int32_t mode = host_ ? host_->effectiveCameraMode() : 0;
    return mode == 1 || mode == 9 || mode == 10 || mode == 11;
}

// Callers ask this for presses and let releases through, so a direction held when the mode changes
// can still be let go. The editor mode is let through before its input class is looked at.
bool InputVirtualButton::pressGateRefuses() const
{
    const int32_t mode = host_ ? host_->effectiveCameraMode() : 0;
    if (mode == INPUT_CAMERA_EDITOR)
        return false;
    const int32_t inputClass = inputClassByCameraMode(mode);
    return inputClass == 1 || inputClass == 2 || inputClass == 3 || inputClass == 5;
}

int32_t InputVirtualButton::cameraRoute() const
{
    return host_ ? host_->cameraRoute() : -1;
}

InputModelController* InputVirtualButton::controller() const
{
    return host_ ? host_->mainController() : nullptr;
}

void InputVirtualButton::moveDirection(int32_t direction, bool held, const CurrentTime& time)
{
    if (held && pressGateRefuses())
        return;
    bool* const flags[4] = {&forwardHeld, &backHeld, &stepLeftHeld, &stepRightHeld};
    *flags[direction] = held;
    // The text goes out whatever the route; the route only decides whether the camera control or
    // the controller is moved as well.
    post(held ? DIRECTIONS[direction].downText : DIRECTIONS[direction].upText);
    const int32_t route = cameraRoute();
    if (route == CAMERA_ROUTE_POINTER) {
        if (cameraControl_)
            cameraControl_->setMoveKey(DIRECTIONS[direction].cameraKey, held, time);
    } else if (route == 3 || route == 4 || route == 9) {
        if (InputModelController* model = controller()) {
            switch (direction) {
            case 0: model->setMoveForward(held); break;
            case 1: model->setMoveBack(held); break;
            case 2: model->setMoveLeft(held); break;
            default: model->setMoveRight(held); break;
            }
        }
    }
}

// Changes the held flag, posts the text and passes the state on; applyMoveMode only passes on the
// state already held.
void InputVirtualButton::setMoveMode(bool held)
{
    if (held && pressGateRefuses())
        return;
    moveModeHeld = held;
    post(held ? TEXT_MOVE_MODE_DOWN : TEXT_MOVE_MODE_UP);
    const int32_t route = cameraRoute();
    if (route < 0)
        return;
    if (route == CAMERA_ROUTE_POINTER && cameraControl_)
        cameraControl_->setSpeedFlags(held ? InputCameraControl::FAST : 0);
    // Tested apart from the route, so one call can reach both the camera control and the
    // controller.
    if (controllerMode()) {
        if (InputModelController* model = controller())
            model->setRun(held);
    }
}

void InputVirtualButton::applyMoveMode()
{
    const int32_t route = cameraRoute();
    if (route < 0)
        return;
    if (route == CAMERA_ROUTE_POINTER && cameraControl_)
        cameraControl_->setSpeedFlags(moveModeHeld ? InputCameraControl::FAST : 0);
    if (controllerMode()) {
        if (InputModelController* model = controller())
            model->setRun(moveModeHeld);
    }
}

void InputVirtualButton::stopAutoMove()
{
    if (!controllerMode())
        return;
    if (InputModelController* model = controller())
        model->toggleAutoMove(true);
}

// Turns a button's event into its effect. Kinds that a button has no use for are dropped, so the
// behaviour flags may produce them freely.
void InputVirtualButton::fireEvent(int32_t button, ButtonEventKind kind, const CurrentTime& time)
{
    switch (button) {
    case BUTTON_SPECIAL0:
        if (kind == BUTTON_EVENT_CLICK) {
            post(TEXT_ACTION);
            if (walkingMode()) {
                // A click also ends a walk in progress: forward is released, the run state returns
                // to that of the move-mode flag, and auto-move is stopped.
                moveDirection(0, false, time);
                applyMoveMode();
                stopAutoMove();
            }
        } else if (kind == BUTTON_EVENT_DOUBLE) {
            if (walkingMode()) {
                // Runs for this walk only. setMoveMode switches the run on, then the flag gets its
                // old value back, so the applyMoveMode of a later click or END restores it: with
                // the flag false before, the run goes off again.
                const bool previous = moveModeHeld;
                setMoveMode(true);
                moveModeHeld = previous;
                stopAutoMove();
                moveDirection(0, true, time);
            } else {
                post(TEXT_ACTION);
            }
        } else if (kind == BUTTON_EVENT_BEGIN) {
            if (walkingMode()) {
                stopAutoMove();
                moveDirection(0, true, time);
            }
        } else if (walkingMode()) {
            // Only END is left here: the run state is restored before forward is released.
            applyMoveMode();
            moveDirection(0, false, time);
        }
        return;
    case BUTTON_ACTION:
        if (kind == BUTTON_EVENT_BEGIN)
            post(TEXT_ACTION);
        return;
    case BUTTON_FORWARD:
    case BUTTON_BACK:
    case BUTTON_LEFT:
    case BUTTON_RIGHT:
        if (kind == BUTTON_EVENT_BEGIN || kind == BUTTON_EVENT_END)
            moveDirection(button - BUTTON_FORWARD, kind == BUTTON_EVENT_BEGIN, time);
        return;
    case BUTTON_JUMP:
        if (kind == BUTTON_EVENT_CLICK) {
            const int32_t inputClass = inputClassByCameraMode(host_ ? host_->effectiveCameraMode() : 0);
            // These classes block the text as well as the jump. Other modes post the text even
            // when there is no controller to jump.
            if (inputClass != 2 && inputClass != 5) {
                post(TEXT_JUMP);
                if (InputModelController* model = controller())
                    model->jump();
            }
        }
        return;
    case BUTTON_SWITCHMOVE:
        if (kind == BUTTON_EVENT_BEGIN || kind == BUTTON_EVENT_END)
            setMoveMode(kind == BUTTON_EVENT_BEGIN);
        return;
    case BUTTON_SWITCHSTANCE:
        // Only the text is posted; unlike the always-run and auto-move buttons, this one does not
        // call the controller.
        if (kind == BUTTON_EVENT_CLICK && controllerMode())
            post(TEXT_CROUCH);
        return;
    case BUTTON_ALWAYSRUN:
        if (kind == BUTTON_EVENT_CLICK && controllerMode()) {
            post(TEXT_ALWAYS_RUN);
            if (InputModelController* model = controller())
                model->flipRun();
        }
        return;
    case BUTTON_AUTOMOVE:
        if (kind == BUTTON_EVENT_CLICK && controllerMode()) {
            post(TEXT_AUTO_MOVE);
            if (InputModelController* model = controller())
                model->toggleAutoMove(false);
        }
        return;
    default:
        // Other kinds are ignored, so a button handled here needs a flag that produces clicks.
        if (kind == BUTTON_EVENT_CLICK)
            post(clickText(button));
        return;
    }
}

} // namespace kv
