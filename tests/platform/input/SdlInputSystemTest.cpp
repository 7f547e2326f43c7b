// The SDL device set on SDL's offscreen driver: events pushed into SDL's queue
// come out of the devices as the standard formats' data once the window
// system's pump has run.
#include "platform/input/InputSystem.h"
#include "platform/window/SdlWindowHandle.h"
#include "support/WindowSystemFixture.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <vector>

namespace kv::platform {
namespace {

// The data value of a key or button going down; going up is reported as 0.
constexpr uint32_t DOWN = 0x80;

// Only the offset and the data of a device datum are kept, so the comparisons in the tests rest on
// nothing else.
struct Datum {
    uint32_t offset;
    uint32_t data;
    bool operator==(const Datum&) const = default;
};

// Data is printed as signed so that a failed motion or wheel check shows -3 rather than
// 4294967293.
std::ostream& operator<<(std::ostream& out, const Datum& datum)
{
    return out << "{" << datum.offset << ", " << static_cast<int32_t>(datum.data) << "}";
}

class SdlInput : public test::WindowSystemFixture {
protected:
    // The window comes first, and the drain throws away the events its creation caused, so that a
    // test sees only what it pushes itself.
    void SetUp() override
    {
        open("offscreen");
        window_ = makeWindow({0, 0, 320, 200}, false, false);
        ASSERT_TRUE(window_);
        drain();
        ASSERT_EQ(openInputSystem(input_), INPUT_OK);
    }
    void TearDown() override
    {
        // The devices go before the input system that created them.
        devices_.clear();
        input_.reset();
    }

    // Creates, formats, sizes and acquires the device of that type.
    InputDeviceHandle& device(uint32_t type)
    {
        for (const InputDeviceInfo& info : input_->enumDevices()) {
            if (info.type != type)
                continue;
            std::unique_ptr<InputDeviceHandle> handle;
            EXPECT_EQ(input_->createDevice(info, handle), INPUT_OK);
            const InputDataFormat format = type == INPUT_DEVICE_MOUSE      ? InputDataFormat::MOUSE
                                           : type == INPUT_DEVICE_KEYBOARD ? InputDataFormat::KEYBOARD
                                                                           : InputDataFormat::JOYSTICK;
            EXPECT_EQ(handle->setDataFormat(format), INPUT_OK);
            // The size of 40 is what ADeviceKeepsFortyData relies on; changing it here changes
            // that test's expected count.
            EXPECT_EQ(handle->setBufferSize(40), INPUT_OK);
            EXPECT_EQ(handle->acquire(), INPUT_OK);
            devices_.push_back(std::move(handle));
            // The vector holds pointers, so this reference stays valid when further devices are
            // added, until `devices_` is cleared.
            return *devices_.back();
        }
        ADD_FAILURE() << "no device of type " << type;
        static std::unique_ptr<InputDeviceHandle> none;
        return *none;
    }
    // SDL_PushEvent copies the event and returns 1 only when it was queued; 0 means a filter
    // dropped it and a negative value is an error.
    void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }
    void focus(bool gained)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        // The event carries the id of the test's own window, which ties the focus change to it.
        event.window.windowID = SDL_GetWindowID(nativeHandle(*window_));
        event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        push(event);
    }
    void key(Uint32 type, SDL_Scancode scancode, Uint8 repeat = 0)
    {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.scancode = scancode;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat;
        push(event);
    }
    // Pumps, then everything the device has.
    std::vector<Datum> read(InputDeviceHandle& device)
    {
        // Events reach the devices when the window system pumps, so reading without this would
        // miss what was just pushed. Data from earlier pumps is still in the buffer and is
        // returned as well.
        drain();
        // Much larger than the device buffer of 40, so one call can take everything.
        std::array<InputDatum, 500> data;
        uint32_t count = 0;
        EXPECT_EQ(device.getDeviceData(data, count), INPUT_OK);
        std::vector<Datum> out;
        for (uint32_t i = 0; i < count; ++i)
            out.push_back({data[i].offset, data[i].data});
        return out;
    }

    std::unique_ptr<Window> window_;
    std::unique_ptr<InputSystem> input_;
    std::vector<std::unique_ptr<InputDeviceHandle>> devices_;
};

TEST_F(SdlInput, TheMouseAndTheKeyboardComeFirst)
{
    const std::vector<InputDeviceInfo> devices = input_->enumDevices();
    ASSERT_GE(devices.size(), 2u);
    EXPECT_EQ(devices[0].type, INPUT_DEVICE_MOUSE);
    EXPECT_EQ(devices[0].instanceName, "Mouse");
    EXPECT_EQ(devices[1].type, INPUT_DEVICE_KEYBOARD);
    EXPECT_EQ(devices[1].instanceName, "Keyboard");
}

TEST_F(SdlInput, KeysGiveScanCodesWhileFocusedWithoutRepeatsOrWindowEvents)
{
    // The device is created and acquired before anything is pushed, so it is already listening
    // when the pump runs.
    InputDeviceHandle& keyboard = device(INPUT_DEVICE_KEYBOARD);
    focus(true);
    key(SDL_KEYDOWN, SDL_SCANCODE_W);
    key(SDL_KEYDOWN, SDL_SCANCODE_W, 1);
    key(SDL_KEYUP, SDL_SCANCODE_W);
    key(SDL_KEYDOWN, SDL_SCANCODE_UP);
    key(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER);
    key(SDL_KEYDOWN, SDL_SCANCODE_F13); // no scan code in the keyboard format
    // This pump feeds the keyboard too; its data waits in the device buffer until the `read`
    // below.
    const std::vector<WindowEvent> events = drain();
    ASSERT_EQ(events.size(), 1u) << "only the focus is the window's";
    EXPECT_EQ(events[0].type, WindowEventType::ACTIVATED);
    // Six key events give four data: W down and up, the up arrow, and Enter on the keypad. The
    // repeated W and F13 leave nothing.
    const std::vector<Datum> expected = {{0x11, DOWN}, {0x11, 0}, {0xC8, DOWN}, {0x9C, DOWN}};
    EXPECT_EQ(read(keyboard), expected);

    focus(false);
    key(SDL_KEYDOWN, SDL_SCANCODE_A);
    EXPECT_TRUE(read(keyboard).empty()) << "keys without the focus are dropped";
}

TEST_F(SdlInput, TheMouseGivesMotionTheWheelAndFourButtonsFocusedOrNot)
{
    InputDeviceHandle& mouse = device(INPUT_DEVICE_MOUSE);
    focus(false);
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.xrel = 5;
    event.motion.yrel = -3;
    push(event);
    // SDL_Event is a union, so it is cleared before it is used as another kind of event; otherwise
    // bytes of the motion would remain in the wheel's fields.
    event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = 1;
    push(event);
    // The event still has y = 1 from above; the flipped direction alone turns the expected 120
    // into -120.
    event.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    push(event);
    for (const Uint8 button : {SDL_BUTTON_RIGHT, SDL_BUTTON_X2, SDL_BUTTON_X1}) {
        event = {};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.button = button;
        event.button.state = SDL_PRESSED;
        push(event);
    }
    // Three buttons go down but only two button data are expected, 0x0D and 0x0F: one of the two X
    // buttons has no place in the format.
    const std::vector<Datum> expected = {{0x00, 5}, {0x04, static_cast<uint32_t>(-3)}, {0x08, 120},
                                         {0x08, static_cast<uint32_t>(-120)}, {0x0D, DOWN}, {0x0F, DOWN}};
    EXPECT_EQ(read(mouse), expected);
}

TEST_F(SdlInput, ADeviceKeepsFortyData)
{
    InputDeviceHandle& mouse = device(INPUT_DEVICE_MOUSE);
    for (int i = 0; i < 41; ++i) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        // The last event turns the other way, which shows which datum is lost. All 41 are pumped
        // before the device is read, so the buffer is full when the last arrives, and the newest
        // one is dropped, not the oldest.
        event.wheel.y = i == 40 ? -1 : 1;
        push(event);
    }
    const std::vector<Datum> data = read(mouse);
    ASSERT_EQ(data.size(), 40u);
    EXPECT_EQ(data.back(), (Datum{0x08, 120})) << "the 41st datum was lost";
}

TEST_F(SdlInput, AJoystickAttachedBeforeTheListIsAJoystickWithItsButtonsAndAxes)
{
    // Two axes, four buttons and no hats. The joystick has to exist before `device` lists the
    // devices, or it would not be found.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    InputDeviceHandle& stick = device(INPUT_DEVICE_JOYSTICK);
    // SDL finds a joystick by instance id only while it is open, so this works because the device
    // created above has opened it.
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(id);
    ASSERT_NE(joystick, nullptr);
    std::vector<InputObjectInfo> objects;
    ASSERT_EQ(stick.enumObjects(objects), INPUT_OK);
    EXPECT_EQ(objects.size(), 6u) << "two axes and four buttons";
    focus(true);
    drain();
    SDL_JoystickSetVirtualButton(joystick, 0, SDL_PRESSED);
    // The full positive deflection must come out as 65535, the top of an unsigned 16-bit range, as
    // 32767 + 32768 gives.
    SDL_JoystickSetVirtualAxis(joystick, 1, 32767);
    // The virtual state set above becomes SDL events only when the joysticks are updated, which
    // must happen before the read.
    SDL_JoystickUpdate();
    const std::vector<Datum> data = read(stick);
    // The two data are searched for rather than compared as a full list, so their order and any
    // other data do not matter.
    EXPECT_NE(std::find(data.begin(), data.end(), Datum{0x30, DOWN}), data.end());
    EXPECT_NE(std::find(data.begin(), data.end(), Datum{0x04, 65535}), data.end());
    // Releases the device before the joystick under it is detached; the clearing in TearDown then
    // finds an empty list.
    devices_.clear();
    EXPECT_EQ(SDL_JoystickDetachVirtual(index), 0);
}

} // namespace
} // namespace kv::platform
