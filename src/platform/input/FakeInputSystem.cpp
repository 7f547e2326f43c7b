/*
 * Plays scripted input devices to an engine under test. The opener gives the engine a thin wrapper
 * that forwards to the test's FakeInputSystem, and createDevice gives it handles that share each
 * FakeInputDevice with the test. Both sides therefore work on the same state: the test sets
 * results and pushes data, the handle records what the engine did and drains the buffer. Data come
 * out only after acquire, and the buffer limit applies to pushes made after setBufferSize.
 */
#include "platform/input/FakeInputSystem.h"

namespace kv::platform {
namespace {

class FakeDeviceHandle final : public InputDeviceHandle {
public:
    explicit FakeDeviceHandle(std::shared_ptr<FakeInputDevice> device) : device_(std::move(device)) {}

    InputResult getCapabilities(InputDeviceCaps& caps) override
    {
        // The counts are filled in before the scripted result is returned, so a failing capsResult
        // still leaves them in caps. Sliders count as axes.
        caps = {};
        for (const InputObjectInfo& object : device_->objects) {
            if (object.type == InputObjectType::BUTTON || object.type == InputObjectType::KEY)
                ++caps.buttons;
            else if (object.type == InputObjectType::HAT)
                ++caps.hats;
            else
                ++caps.axes;
        }
        return device_->capsResult;
    }
    InputResult enumObjects(std::vector<InputObjectInfo>& objects) override
    {
        // On a scripted failure the caller's list is left as it was.
        if (!inputSucceeded(device_->objectsResult))
            return device_->objectsResult;
        objects = device_->objects;
        return INPUT_OK;
    }
    InputResult setDataFormat(InputDataFormat format) override
    {
        // Comes before the scripted result, so NONE is refused even when formatResult is a
        // success.
        if (format == InputDataFormat::NONE)
            return INPUT_ERR_INVALID_PARAM;
        if (inputSucceeded(device_->formatResult))
            device_->format = format;
        return device_->formatResult;
    }
    InputResult setBufferSize(uint32_t data) override
    {
        // Only later pushes see the new size; data already queued stay, even if there are more of
        // them than it allows.
        if (inputSucceeded(device_->bufferResult))
            device_->bufferSize = data;
        return device_->bufferResult;
    }
    InputResult acquire() override
    {
        // Counts every call, also on a device that is already acquired.
        ++device_->acquireCalls;
        device_->acquired = true;
        return INPUT_OK;
    }
    InputResult unacquire() override
    {
        // Queued data are kept and can be read after the next acquire.
        device_->acquired = false;
        return INPUT_OK;
    }
    InputResult poll() override { return INPUT_OK; }
    InputResult getDeviceData(std::span<InputDatum> out, uint32_t& count) override
    {
        count = 0;
        // Refused reads are counted too. A device that is not acquired answers that first,
        // whatever dataResult says.
        ++device_->reads;
        if (!device_->acquired)
            return INPUT_ERR_NOT_ACQUIRED;
        if (!inputSucceeded(device_->dataResult))
            return device_->dataResult;
        // What does not fit stays for the next call: with 5 queued and room for 3, one read gives
        // 3 and the next 2. An empty buffer is a success with a count of 0.
        while (count < out.size() && !device_->buffer.empty()) {
            out[count++] = device_->buffer.front();
            device_->buffer.pop_front();
        }
        return INPUT_OK;
    }

private:
    std::shared_ptr<FakeInputDevice> device_;
};

// The engine owns its device set; the test keeps the devices.
class BorrowedInputSystem final : public InputSystem {
public:
    // Holds a plain reference, so the FakeInputSystem must outlive each wrapper its opener hands
    // out.
    explicit BorrowedInputSystem(FakeInputSystem& system) : system_(system) {}
    std::vector<InputDeviceInfo> enumDevices() override { return system_.enumDevices(); }
    InputResult createDevice(const InputDeviceInfo& device, std::unique_ptr<InputDeviceHandle>& out) override
    {
        return system_.createDevice(device, out);
    }
    void setRelativeMouse(bool relative) override { system_.setRelativeMouse(relative); }
    bool keyDown(uint32_t scanCode) const override { return system_.keyDown(scanCode); }
    bool mouseButtonDown(int32_t button) const override { return system_.mouseButtonDown(button); }

private:
    FakeInputSystem& system_;
};

void addObject(FakeInputDevice& device, InputObjectType type, uint32_t offset, std::string name)
{
    device.objects.push_back({type, offset, std::move(name)});
}

} // namespace

void FakeInputDevice::push(uint32_t offset, uint32_t data)
{
    // A size of 0 means no limit. With a size of 2 the third push is dropped and the two older
    // data stay. Whether the device is acquired plays no part.
    if (bufferSize != 0 && buffer.size() >= bufferSize)
        return;
    buffer.push_back({offset, data});
}

std::vector<InputDeviceInfo> FakeInputSystem::enumDevices()
{
    std::vector<InputDeviceInfo> list;
    for (const auto& device : devices)
        list.push_back(device->info);
    return list;
}

InputResult FakeInputSystem::createDevice(const InputDeviceInfo& info, std::unique_ptr<InputDeviceHandle>& out)
{
    // Cleared first, so every failure leaves the caller without a handle.
    out.reset();
    for (const auto& device : devices) {
        // Only the instance number identifies a device; names and type in `info` are ignored.
        // Creating the same device twice gives two handles on one shared state.
        if (device->info.instance != info.instance)
            continue;
        if (!inputSucceeded(device->createResult))
            return device->createResult;
        device->created = true;
        out = std::make_unique<FakeDeviceHandle>(device);
        return INPUT_OK;
    }
    return INPUT_ERR_DEVICE_NOT_REGISTERED;
}

FakeInputDevice& FakeInputSystem::addDevice(uint32_t type, const std::string& name, int32_t buttons)
{
    auto device = std::make_shared<FakeInputDevice>();
    // Instances follow the number of devices, so the first one added is 1.
    device->info = {static_cast<int64_t>(devices.size() + 1), type, name, name + " product"};
    // Only the low byte picks the layout, while info keeps the full type. Types other than mouse
    // and keyboard get the joystick layout, which also has a hat.
    switch (type & 0xFF) {
    case INPUT_DEVICE_MOUSE:
        addObject(*device, InputObjectType::X_AXIS, 0x00, "X-axis");
        addObject(*device, InputObjectType::Y_AXIS, 0x04, "Y-axis");
        addObject(*device, InputObjectType::Z_AXIS, 0x08, "Wheel");
        for (int32_t i = 0; i < buttons; ++i)
            addObject(*device, InputObjectType::BUTTON, 0x0C + static_cast<uint32_t>(i), "Button " + std::to_string(i));
        break;
    case INPUT_DEVICE_KEYBOARD: break;
    default:
        addObject(*device, InputObjectType::X_AXIS, 0x00, "X-axis");
        addObject(*device, InputObjectType::Y_AXIS, 0x04, "Y-axis");
        addObject(*device, InputObjectType::SLIDER, 0x18, "Slider");
        addObject(*device, InputObjectType::HAT, 0x20, "Hat");
        for (int32_t i = 0; i < buttons; ++i)
            addObject(*device, InputObjectType::BUTTON, 0x30 + static_cast<uint32_t>(i), "Button " + std::to_string(i));
        break;
    }
    devices.push_back(device);
    // The list shares ownership of the device, so the reference stays good when later additions
    // make the list grow.
    return *device;
}

InputSystemOpener FakeInputSystem::opener()
{
    // Captures this object by pointer, so it must still exist whenever the engine calls the
    // opener. Failed attempts are counted in `opens` as well, and opening again gives a new
    // wrapper over the same devices and state.
    return [this](std::unique_ptr<InputSystem>& out) {
        ++opens;
        if (!inputSucceeded(openResult)) {
            out.reset();
            return openResult;
        }
        out = std::make_unique<BorrowedInputSystem>(*this);
        return INPUT_OK;
    };
}

} // namespace kv::platform
