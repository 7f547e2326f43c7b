// The one place SDL's input events become device data: SDL scan codes become
// the keyboard's scan codes, the mouse reports its relative motion, wheel and
// four buttons, every SDL joystick is a joystick (a wheel a driving device)
// with re-biased axes and up to 32 buttons.
#include "platform/input/InputSystem.h"
#include "platform/log/LogSink.h"
#include "platform/window/SdlInputRouting.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <string>

namespace kv::platform {
namespace {

// Negative numbers keep clear of SDL's joystick instance ids, which count up from 0, so one id
// field can name any device.
constexpr int64_t MOUSE_INSTANCE = -1;
constexpr int64_t KEYBOARD_INSTANCE = -2;
// The value of a pressed button or key; a release is sent as 0.
constexpr uint32_t DOWN = 0x80;
constexpr int32_t WHEEL_DELTA = 120;
// An offset tells which object a datum belongs to. Axes lie 4 apart and buttons 1 apart, so the
// mouse's fourth button is 0x0C + 3 = 0x0F.
constexpr uint32_t MOUSE_X = 0x00;
constexpr uint32_t MOUSE_Y = 0x04;
constexpr uint32_t MOUSE_WHEEL = 0x08;
constexpr uint32_t MOUSE_BUTTON0 = 0x0C;
// The eight axes take 0x00 to 0x1F and the hats start at 0x20, so the buttons begin after both.
constexpr uint32_t JOYSTICK_BUTTON0 = 0x30;
constexpr int32_t JOYSTICK_AXES = 8;
constexpr int32_t JOYSTICK_BUTTONS = 32;
// Moves SDL's signed axis range to an unsigned one: -32768 becomes 0, the centre 0 becomes 32768
// and 32767 becomes 65535.
constexpr int32_t AXIS_BIAS = 32768;

// SDL scan code to keyboard scan code; 0 for keys the keyboard format has no
// code for.
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> buildKeyTable()
{
    // Zeroed first, so a key that no step below fills in counts as having no code.
    std::array<uint8_t, SDL_NUM_SCANCODES> table{};
    constexpr uint8_t LETTERS[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                     0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    // SDL numbers A to Z without a gap, so entry i belongs to the i-th letter.
    for (int i = 0; i < 26; ++i)
        table[SDL_SCANCODE_A + i] = LETTERS[i];
    // The keys 1 to 9 get 0x02 to 0x0A; 0 is set apart because SDL places it after 9, not before
    // 1.
    for (int i = 0; i < 9; ++i)
        table[SDL_SCANCODE_1 + i] = static_cast<uint8_t>(0x02 + i);
    table[SDL_SCANCODE_0] = 0x0B;
    // Only F1 to F10 run on, from 0x3B to 0x44. F11 and F12 have codes outside that run and stand
    // in the pairs below.
    for (int i = 0; i < 10; ++i)
        table[SDL_SCANCODE_F1 + i] = static_cast<uint8_t>(0x3B + i);
    struct Pair {
        SDL_Scancode sdl;
        uint8_t key;
    };
    // A key left out here and above is neither listed by keyboardObjects nor reported by key().
    constexpr Pair PAIRS[] = {
        {SDL_SCANCODE_RETURN, 0x1C},      {SDL_SCANCODE_ESCAPE, 0x01},       {SDL_SCANCODE_BACKSPACE, 0x0E},
        {SDL_SCANCODE_TAB, 0x0F},         {SDL_SCANCODE_SPACE, 0x39},        {SDL_SCANCODE_MINUS, 0x0C},
        {SDL_SCANCODE_EQUALS, 0x0D},      {SDL_SCANCODE_LEFTBRACKET, 0x1A},  {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
        {SDL_SCANCODE_BACKSLASH, 0x2B},   {SDL_SCANCODE_SEMICOLON, 0x27},    {SDL_SCANCODE_APOSTROPHE, 0x28},
        {SDL_SCANCODE_GRAVE, 0x29},       {SDL_SCANCODE_COMMA, 0x33},        {SDL_SCANCODE_PERIOD, 0x34},
        {SDL_SCANCODE_SLASH, 0x35},       {SDL_SCANCODE_CAPSLOCK, 0x3A},     {SDL_SCANCODE_F11, 0x57},
        {SDL_SCANCODE_F12, 0x58},         {SDL_SCANCODE_SCROLLLOCK, 0x46},   {SDL_SCANCODE_PAUSE, 0xC5},
        {SDL_SCANCODE_INSERT, 0xD2},      {SDL_SCANCODE_HOME, 0xC7},         {SDL_SCANCODE_PAGEUP, 0xC9},
        {SDL_SCANCODE_DELETE, 0xD3},      {SDL_SCANCODE_END, 0xCF},          {SDL_SCANCODE_PAGEDOWN, 0xD1},
        {SDL_SCANCODE_RIGHT, 0xCD},       {SDL_SCANCODE_LEFT, 0xCB},         {SDL_SCANCODE_DOWN, 0xD0},
        {SDL_SCANCODE_UP, 0xC8},          {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_KP_DIVIDE, 0xB5},
        {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_KP_MINUS, 0x4A},     {SDL_SCANCODE_KP_PLUS, 0x4E},
        {SDL_SCANCODE_KP_ENTER, 0x9C},    {SDL_SCANCODE_KP_1, 0x4F},         {SDL_SCANCODE_KP_2, 0x50},
        {SDL_SCANCODE_KP_3, 0x51},        {SDL_SCANCODE_KP_4, 0x4B},         {SDL_SCANCODE_KP_5, 0x4C},
        {SDL_SCANCODE_KP_6, 0x4D},        {SDL_SCANCODE_KP_7, 0x47},         {SDL_SCANCODE_KP_8, 0x48},
        {SDL_SCANCODE_KP_9, 0x49},        {SDL_SCANCODE_KP_0, 0x52},         {SDL_SCANCODE_KP_PERIOD, 0x53},
        {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_APPLICATION, 0xDD}, {SDL_SCANCODE_LCTRL, 0x1D},
        {SDL_SCANCODE_LSHIFT, 0x2A},      {SDL_SCANCODE_LALT, 0x38},         {SDL_SCANCODE_LGUI, 0xDB},
        {SDL_SCANCODE_RCTRL, 0x9D},       {SDL_SCANCODE_RSHIFT, 0x36},       {SDL_SCANCODE_RALT, 0xB8},
        {SDL_SCANCODE_RGUI, 0xDC},
    };
    for (const Pair& pair : PAIRS)
        table[pair.sdl] = pair.key;
    return table;
}

constexpr std::array<uint8_t, SDL_NUM_SCANCODES> KEY_TABLE = buildKeyTable();

// A device's buffer: filled by the pump from the device's creation on.
struct DeviceBuffer {
    std::deque<InputDatum> data;
    // Counted in data, not bytes. While it is 0, as it is until setBufferSize is called, push
    // drops everything.
    uint32_t size = 0;
    // Guards reading only; push fills the buffer whether or not the device is acquired.
    bool acquired = false;

    void push(uint32_t offset, uint32_t value)
    {
        // A full buffer keeps its oldest data and drops the new: with size 2, a third datum is
        // lost unless getDeviceData has made room first.
        if (data.size() < size)
            data.push_back({offset, value});
    }
};

// The reading end of one device. SdlInputSystem pushes into the shared buffer as events arrive,
// and this handle drains it; the object list is fixed at creation.
class SdlDeviceHandle final : public InputDeviceHandle {
public:
    // Takes over the open joystick and closes it in the destructor; the mouse and the keyboard
    // pass null.
    SdlDeviceHandle(std::shared_ptr<DeviceBuffer> buffer, InputDataFormat format, std::vector<InputObjectInfo> objects,
                    SDL_Joystick* joystick)
        : buffer_(std::move(buffer)), format_(format), objects_(std::move(objects)), joystick_(joystick)
    {
    }
    ~SdlDeviceHandle() override
    {
        if (joystick_)
            SDL_JoystickClose(joystick_);
    }
    // A copy would close the same joystick a second time.
    SdlDeviceHandle(const SdlDeviceHandle&) = delete;
    SdlDeviceHandle& operator=(const SdlDeviceHandle&) = delete;

    InputResult getCapabilities(InputDeviceCaps& caps) override
    {
        // Cleared first, since the loop only adds. Sliders count as axes: the mouse comes out with
        // 3 axes and 4 buttons, and a joystick's two sliders are among its axes.
        caps = {};
        for (const InputObjectInfo& object : objects_) {
            if (object.type == InputObjectType::BUTTON || object.type == InputObjectType::KEY)
                ++caps.buttons;
            else if (object.type == InputObjectType::HAT)
                ++caps.hats;
            else
                ++caps.axes;
        }
        return INPUT_OK;
    }
    InputResult enumObjects(std::vector<InputObjectInfo>& objects) override
    {
        objects = objects_;
        return INPUT_OK;
    }
    InputResult setDataFormat(InputDataFormat format) override
    {
        // A handle accepts just the format it was created with. NONE is refused even when it
        // matches, so a device created with NONE can't be given a format at all.
        return format != InputDataFormat::NONE && format == format_ ? INPUT_OK : INPUT_ERR_INVALID_PARAM;
    }
    InputResult setBufferSize(uint32_t data) override
    {
        // Data already queued stay even if the new size is smaller; push then adds nothing until
        // reading brings the queue below it.
        buffer_->size = data;
        return INPUT_OK;
    }
    InputResult acquire() override
    {
        // The queue isn't cleared, so data that came in before this call are still delivered.
        buffer_->acquired = true;
        return INPUT_OK;
    }
    InputResult unacquire() override
    {
        buffer_->acquired = false;
        return INPUT_OK;
    }
    // Nothing to fetch: data arrive through takeSdlEvent.
    InputResult poll() override { return INPUT_OK; }
    InputResult getDeviceData(std::span<InputDatum> out, uint32_t& count) override
    {
        // Set before the checks, so a failed call also reports no data.
        count = 0;
        if (!buffer_->acquired)
            return INPUT_ERR_NOT_ACQUIRED;
        if (buffer_->size == 0)
            return INPUT_ERR_NOT_BUFFERED;
        // Takes the oldest first and leaves what doesn't fit: with 25 queued and room for 10,
        // three calls give 10, 10 and 5. An empty queue is a success with count 0.
        while (count < out.size() && !buffer_->data.empty()) {
            out[count++] = buffer_->data.front();
            buffer_->data.pop_front();
        }
        return INPUT_OK;
    }

private:
    // Shared with the system, so the buffer stays valid whichever of the two goes first.
    std::shared_ptr<DeviceBuffer> buffer_;
    InputDataFormat format_;
    std::vector<InputObjectInfo> objects_;
    SDL_Joystick* joystick_;
};

// These offsets must match the ones takeSdlEvent and its helpers push, or a datum would point at
// no listed object.
std::vector<InputObjectInfo> mouseObjects()
{
    std::vector<InputObjectInfo> objects = {{InputObjectType::X_AXIS, MOUSE_X, "X-axis"},
                                            {InputObjectType::Y_AXIS, MOUSE_Y, "Y-axis"},
                                            {InputObjectType::Z_AXIS, MOUSE_WHEEL, "Wheel"}};
    for (uint32_t i = 0; i < 4; ++i)
        objects.push_back({InputObjectType::BUTTON, MOUSE_BUTTON0 + i, "Button " + std::to_string(i)});
    return objects;
}

std::vector<InputObjectInfo> keyboardObjects()
{
    std::vector<InputObjectInfo> objects;
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        // Uses the same table and the same test as key(), so the keys listed are exactly those
        // that can send data.
        if (KEY_TABLE[static_cast<size_t>(scancode)] != 0)
            objects.push_back({InputObjectType::KEY, KEY_TABLE[static_cast<size_t>(scancode)],
                               SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode))});
    }
    return objects;
}

std::vector<InputObjectInfo> joystickObjects(SDL_Joystick* joystick)
{
    // SDL's axis number picks the type. Axes 6 and 7 are both sliders and differ only in their
    // offsets, 0x18 and 0x1C.
    static constexpr InputObjectType AXES[JOYSTICK_AXES] = {
        InputObjectType::X_AXIS,  InputObjectType::Y_AXIS,  InputObjectType::Z_AXIS, InputObjectType::RX_AXIS,
        InputObjectType::RY_AXIS, InputObjectType::RZ_AXIS, InputObjectType::SLIDER, InputObjectType::SLIDER};
    std::vector<InputObjectInfo> objects;
    // takeSdlEvent ignores axes past the same limit. SDL answers a negative count on failure, and
    // the loop then adds nothing.
    const int axes = std::min(SDL_JoystickNumAxes(joystick), JOYSTICK_AXES);
    for (int i = 0; i < axes; ++i)
        objects.push_back({AXES[i], static_cast<uint32_t>(i * 4), "Axis " + std::to_string(i)});
    const int buttons = std::min(SDL_JoystickNumButtons(joystick), JOYSTICK_BUTTONS);
    for (int i = 0; i < buttons; ++i)
        objects.push_back({InputObjectType::BUTTON, JOYSTICK_BUTTON0 + static_cast<uint32_t>(i),
                           "Button " + std::to_string(i)});
    for (int i = 0; i < SDL_JoystickNumHats(joystick); ++i)
        objects.push_back({InputObjectType::HAT, 0x20 + static_cast<uint32_t>(i * 4), "Hat " + std::to_string(i)});
    return objects;
}

// Receives SDL events as the registered listener and sorts them into the buffers of the devices
// created so far. Beside those queues it keeps the current key and mouse button states, which can
// be asked for without any device.
class SdlInputSystem final : public InputSystem, public SdlInputListener {
public:
    explicit SdlInputSystem(bool joysticks) : joysticks_(joysticks)
    {
        // SDL reports focus only when it changes, so a window that already has it must be noticed
        // here; otherwise keys and joysticks would stay silent until the next change.
        focused_ = SDL_GetKeyboardFocus() != nullptr;
        setSdlInputListener(this);
    }
    ~SdlInputSystem() override
    {
        // Comes first, so no event can reach an object that is being torn down.
        setSdlInputListener(nullptr);
        if (relative_)
            SDL_SetRelativeMouseMode(SDL_FALSE);
        // Balances the SDL_InitSubSystem in openInputSystem. Joystick handles still call SDL when
        // they close, so they should be gone by now.
        if (joysticks_)
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    SdlInputSystem(const SdlInputSystem&) = delete;
    SdlInputSystem& operator=(const SdlInputSystem&) = delete;

    std::vector<InputDeviceInfo> enumDevices() override
    {
        std::vector<InputDeviceInfo> devices = {{MOUSE_INSTANCE, INPUT_DEVICE_MOUSE, "Mouse", "Mouse"},
                                                {KEYBOARD_INSTANCE, INPUT_DEVICE_KEYBOARD, "Keyboard", "Keyboard"}};
        if (!joysticks_)
            return devices;
        // The index is only a place in SDL's current list and may shift when a device is plugged
        // in or pulled out. The instance id stays with the device, so that is what is handed out.
        for (int index = 0; index < SDL_NumJoysticks(); ++index) {
            const char* name = SDL_JoystickNameForIndex(index);
            const uint32_t type = SDL_JoystickGetDeviceType(index) == SDL_JOYSTICK_TYPE_WHEEL ? INPUT_DEVICE_DRIVING
                                                                                                : INPUT_DEVICE_JOYSTICK;
            // SDL answers null when it knows no name.
            devices.push_back({SDL_JoystickGetDeviceInstanceID(index), type, name ? name : "Joystick",
                               name ? name : "Joystick"});
        }
        return devices;
    }

    InputResult createDevice(const InputDeviceInfo& device, std::unique_ptr<InputDeviceHandle>& out) override
    {
        // Emptied first, so each failing path leaves the caller with no device.
        out.reset();
        auto buffer = std::make_shared<DeviceBuffer>();
        if (device.instance == MOUSE_INSTANCE) {
            // Replaces the buffer of an earlier mouse device: events go only to the newest one.
            // The keyboard works the same way.
            mouse_ = buffer;
            out = std::make_unique<SdlDeviceHandle>(buffer, InputDataFormat::MOUSE, mouseObjects(), nullptr);
            return INPUT_OK;
        }
        if (device.instance == KEYBOARD_INSTANCE) {
            keyboard_ = buffer;
            out = std::make_unique<SdlDeviceHandle>(buffer, InputDataFormat::KEYBOARD, keyboardObjects(), nullptr);
            return INPUT_OK;
        }
        // Looks the device up again by instance id, as its index may have changed since
        // enumDevices. One that has been unplugged isn't found and ends in the error below.
        for (int index = 0; joysticks_ && index < SDL_NumJoysticks(); ++index) {
            if (SDL_JoystickGetDeviceInstanceID(index) != device.instance)
                continue;
            SDL_Joystick* joystick = SDL_JoystickOpen(index);
            if (!joystick)
                return INPUT_ERR_DEVICE_NOT_REGISTERED;
            // Registered only once the joystick is open, under the id its events carry in `which`.
            joystickBuffers_[static_cast<SDL_JoystickID>(device.instance)] = buffer;
            // A wheel gets no format: the engine drops it when it asks for one.
            const InputDataFormat format =
                device.type == INPUT_DEVICE_DRIVING ? InputDataFormat::NONE : InputDataFormat::JOYSTICK;
            out = std::make_unique<SdlDeviceHandle>(buffer, format, joystickObjects(joystick), joystick);
            return INPUT_OK;
        }
        return INPUT_ERR_DEVICE_NOT_REGISTERED;
    }

    void setRelativeMouse(bool relative) override
    {
        // Compares with the last request, not with SDL's actual mode, so a request the driver
        // refused isn't tried again until the value changes.
        if (relative == relative_)
            return;
        relative_ = relative;
        // Some drivers (offscreen) have no relative mode; the cursor then
        // stays as it is, and motion still arrives.
        (void)SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
    }

    // Takes the keyboard's own codes, as in KEY_TABLE, not SDL's; a code out of range counts as
    // up.
    bool keyDown(uint32_t scanCode) const override { return scanCode < keysDown_.size() && keysDown_[scanCode]; }
    bool mouseButtonDown(int32_t button) const override
    {
        // Button 0 is left, 1 right, 2 middle and 3 the first extra one. The number is signed, so
        // both ends are checked.
        return button >= 0 && button < static_cast<int32_t>(buttonsDown_.size()) && buttonsDown_[button];
    }

    // Answers true for the event types handled here, even when the event itself is dropped, and
    // false for the rest.
    bool takeSdlEvent(const SDL_Event& event) override
    {
        switch (event.type) {
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                focused_ = true;
            else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                focused_ = false;
            // Focus is only noted; the event is left unclaimed.
            return false;
        case SDL_KEYDOWN:
        case SDL_KEYUP: key(event.key); return true;
        case SDL_MOUSEMOTION:
            // Each axis is a datum of its own and an unmoved one sends none. Negative motion keeps
            // its two's complement bits: -3 is pushed as 0xFFFFFFFD and reads as -3 again once
            // cast to int32_t.
            if (event.motion.xrel != 0)
                push(mouse_, MOUSE_X, static_cast<uint32_t>(event.motion.xrel));
            if (event.motion.yrel != 0)
                push(mouse_, MOUSE_Y, static_cast<uint32_t>(event.motion.yrel));
            return true;
        case SDL_MOUSEWHEEL: wheel(event.wheel); return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: mouseButton(event.button); return true;
        case SDL_JOYAXISMOTION:
            // Axis 2 at -32768 becomes offset 8 with value 0. The sum is made in int, so the bias
            // can't overflow SDL's 16-bit value.
            if (focused_ && event.jaxis.axis < JOYSTICK_AXES)
                push(joystick(event.jaxis.which), static_cast<uint32_t>(event.jaxis.axis) * 4,
                     static_cast<uint32_t>(event.jaxis.value + AXIS_BIAS));
            return true;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            if (focused_ && event.jbutton.button < JOYSTICK_BUTTONS)
                push(joystick(event.jbutton.which), JOYSTICK_BUTTON0 + event.jbutton.button,
                     event.jbutton.state == SDL_PRESSED ? DOWN : 0);
            return true;
        default: return false;
        }
    }

private:
    static void push(const std::shared_ptr<DeviceBuffer>& buffer, uint32_t offset, uint32_t value)
    {
        // Null means the device was never created; its events are dropped.
        if (buffer)
            buffer->push(offset, value);
    }

    std::shared_ptr<DeviceBuffer> joystick(SDL_JoystickID id) const
    {
        // Uses find because operator[] would add an empty entry for an unknown id.
        const auto found = joystickBuffers_.find(id);
        return found == joystickBuffers_.end() ? nullptr : found->second;
    }

    void key(const SDL_KeyboardEvent& event)
    {
        const auto scancode = static_cast<size_t>(event.keysym.scancode);
        // The bounds test must come before the table is read.
        if (scancode >= KEY_TABLE.size() || KEY_TABLE[scancode] == 0)
            return;
        // The physical state follows every event seen, focused or not.
        keysDown_[KEY_TABLE[scancode]] = event.type == SDL_KEYDOWN;
        // The keyboard repeats a held key; the engine times its own repeats.
        if (event.repeat != 0 || !focused_)
            return;
        push(keyboard_, KEY_TABLE[scancode], event.type == SDL_KEYDOWN ? DOWN : 0);
    }

    void wheel(const SDL_MouseWheelEvent& event)
    {
        // Purely sideways scrolling has no y part and is ignored.
        if (event.y == 0)
            return;
        int32_t value = event.y * WHEEL_DELTA;
        // SDL reports the opposite sign when the system's scrolling is flipped, and this turns it
        // back: y = -1 gives -120 normally and 120 when flipped.
        if (event.direction == SDL_MOUSEWHEEL_FLIPPED)
            value = -value;
        push(mouse_, MOUSE_WHEEL, static_cast<uint32_t>(value));
    }

    void mouseButton(const SDL_MouseButtonEvent& event)
    {
        uint32_t offset;
        switch (event.button) {
        case SDL_BUTTON_LEFT: offset = MOUSE_BUTTON0; break;
        case SDL_BUTTON_RIGHT: offset = MOUSE_BUTTON0 + 1; break;
        case SDL_BUTTON_MIDDLE: offset = MOUSE_BUTTON0 + 2; break;
        case SDL_BUTTON_X1: offset = MOUSE_BUTTON0 + 3; break;
        default: return; // the standard mouse format has four buttons
        }
        // The switch lets only four offsets through, so the index stays within 0 to 3. Unlike
        // keys, mouse buttons are pushed without a focus test.
        buttonsDown_[offset - MOUSE_BUTTON0] = event.state == SDL_PRESSED;
        push(mouse_, offset, event.state == SDL_PRESSED ? DOWN : 0);
    }

    bool joysticks_;
    bool focused_ = false;
    bool relative_ = false;
    std::shared_ptr<DeviceBuffer> mouse_;
    std::shared_ptr<DeviceBuffer> keyboard_;
    std::map<SDL_JoystickID, std::shared_ptr<DeviceBuffer>> joystickBuffers_;
    // Indexed by an 8-bit keyboard code, so 256 entries cover every value KEY_TABLE can hold.
    std::array<bool, 0x100> keysDown_{};
    std::array<bool, 4> buttonsDown_{};
};

} // namespace

InputResult openInputSystem(std::unique_ptr<InputSystem>& out)
{
    // The devices come through the window system's pump; without it there
    // are no events to read.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        out.reset();
        return INPUT_ERR_NOT_INITIALIZED;
    }
    // Joystick data are dropped here while the window has no focus; SDL must
    // not drop them first on desktops (and drivers) that report no focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Failure isn't fatal: the system then offers the mouse and the keyboard alone.
    const bool joysticks = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    if (!joysticks)
        logWarning("No joysticks: %s", SDL_GetError());
    out = std::make_unique<SdlInputSystem>(joysticks);
    return INPUT_OK;
}

} // namespace kv::platform
