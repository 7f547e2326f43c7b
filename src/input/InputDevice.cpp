/*
 * Opens the attached input devices and turns their buffered data into pointer, wheel and key calls
 * on the sink. initialize() makes the device set, then builds one record per enumerated device; a
 * record that cannot be set up is dropped again. In a read, axis data goes straight to the sink,
 * while key data waits in the record's queue and leaves it one event per read. The sink may be
 * null, and its lock empties the queues without stopping axis data. flush() uses the same read
 * path to throw waiting keys away.
 */
#include "input/InputDevice.h"

#include "core/log/Logger.h"
#include "input/InputErrorText.h"
#include "input/KeyCodeNames.h"

#include <array>
#include <cmath>

namespace kv {
namespace {

using platform::InputObjectType;
using platform::InputResult;
using platform::inputSucceeded;

// Bit 7 of a datum tells a press from a release: 0x80 is down, 0x00 is up.
constexpr uint32_t KEY_DOWN_BIT = 0x80;
// Codes up to this one are axes: 0 and 2 move the pointer across, 1 and 3 move it down or up, 4
// turns the wheel. Higher codes are queued as keys.
constexpr int32_t LAST_AXIS_CODE = 4;

platform::InputDataFormat formatOf(InputDeviceKind kind)
{
    switch (kind) {
    case INPUT_KIND_MOUSE: return platform::InputDataFormat::MOUSE;
    case INPUT_KIND_KEYBOARD: return platform::InputDataFormat::KEYBOARD;
    case INPUT_KIND_JOYSTICK:
    case INPUT_KIND_GAMEPAD: return platform::InputDataFormat::JOYSTICK;
    case INPUT_KIND_DRIVING: break;
    }
    // A driving device has no standard format: asking for none fails.
    return platform::InputDataFormat::NONE;
}

std::string limitedName(const std::string& name)
{
    // Names are kept to 127 characters.
    return name.substr(0, 127);
}

} // namespace

bool InputDevice::initializeInterface()
{
    system_.reset();
    const InputResult result = opener_ ? opener_(system_) : platform::INPUT_ERR_NOT_INITIALIZED;
    if (inputSucceeded(result) && system_) {
        // A device set made again keeps the mode the camera asked for.
        system_->setRelativeMouse(relativeMouse_);
        return true;
    }
    // An opener can report success and still hand back no device set; that counts as a failure too
    // and is logged with the missing-interface text.
    system_.reset();
    return logger().error("Cannot initialize DirectInput8. Reason: [%s]",
                          directInputErrorText(inputSucceeded(result) ? platform::INPUT_ERR_NO_INTERFACE : result));
}

bool InputDevice::initialize()
{
    // The old records go first, so a second call does not list the same devices twice.
    release();
    if (!initializeInterface())
        return false;
    for (const platform::InputDeviceInfo& info : system_->enumDevices())
        onEnumDevice(info);
    logger().systemInfo("Found input devices:");
    for (size_t i = 0; i < records_.size(); ++i)
        logger().systemInfo("%i: [%s]", static_cast<int32_t>(i), records_[i].info.instanceName.c_str());
    return true;
}

void InputDevice::onEnumDevice(const platform::InputDeviceInfo& info)
{
    // The record joins the list before it is known to work and is filled in place. The reference
    // points into records_, so nothing may add another record until this method ends.
    InputDeviceRecord& record = records_.emplace_back();
    record.info.instance = info.instance;
    record.info.type = info.type;
    const InputResult created = system_->createDevice(info, record.device);
    record.info.instanceName = limitedName(info.instanceName);
    record.info.productName = limitedName(info.productName);
    // A device that could not be created still goes on to setupDevice(), where the missing handle
    // makes queryDevice() fail and the record is removed.
    if (!inputSucceeded(created)) {
        record.device.reset();
        logger().error("Can't create device [%s]. Reason: [%s]", record.info.instanceName.c_str(),
                       directInputErrorText(created));
    }
    record.kind = inputDeviceKindFromType(info.type);
    if (!setupDevice(record)) {
        records_.pop_back();
        return;
    }
    if (record.kind == INPUT_KIND_MOUSE && sink_)
        sink_->mouseOpened();
}

bool InputDevice::setupDevice(InputDeviceRecord& record)
{
    if (!openDevice(record))
        return logger().error("Can't initialize input device [%s]", record.info.instanceName.c_str());
    // DirectInput takes a data format and a buffer size only while the device is not acquired, so
    // both are set here, ahead of the first acquire in readDevice().
    if (!inputSucceeded(record.device->setDataFormat(formatOf(record.kind))))
        return logger().error("Can't set data format for device [%s]", record.info.instanceName.c_str());
    if (!inputSucceeded(record.device->setBufferSize(BUFFER_SIZE)))
        return logger().error("Can't set input device [%s] buffer size", record.info.instanceName.c_str());
    return true;
}

bool InputDevice::openDevice(InputDeviceRecord& record)
{
    record.enabled = true;
    if (sink_)
        sink_->deviceOpening();
    return queryDevice(record);
}

bool InputDevice::queryDevice(InputDeviceRecord& record)
{
    if (!record.device)
        return false;
    const char* kindName = inputDeviceKindName(record.kind);
    const InputResult caps = record.device->getCapabilities(record.caps);
    if (!inputSucceeded(caps)) {
        releaseDevice(record);
        return logger().error("Cannot get device [%s] capabality. Reason: [%s]", kindName, directInputErrorText(caps));
    }
    std::vector<platform::InputObjectInfo> objects;
    const InputResult listed = record.device->enumObjects(objects);
    if (!inputSucceeded(listed)) {
        releaseDevice(record);
        return logger().error("Cannot enumerate device [%s] objects. Reason: [%s]", kindName,
                              directInputErrorText(listed));
    }
    // Hats end up in neither list; whatever is not a button, a key or a hat counts as an axis.
    for (platform::InputObjectInfo& object : objects) {
        object.name = limitedName(object.name);
        if (object.type == InputObjectType::BUTTON || object.type == InputObjectType::KEY)
            record.buttons.push_back(std::move(object));
        else if (object.type != InputObjectType::HAT)
            record.axes.push_back(std::move(object));
    }
    return true;
}

void InputDevice::releaseDevice(InputDeviceRecord& record)
{
    if (sink_ && sink_->resourceLog())
        logger().systemInfo("Release device [%s]", record.info.instanceName.c_str());
    record.axes.clear();
    record.buttons.clear();
    record.pending.clear();
    if (record.device) {
        (void)record.device->unacquire();
        record.device.reset();
    }
    record.acquired = false;
}

void InputDevice::release()
{
    // The handles are closed before the device set that created them goes away.
    for (InputDeviceRecord& record : records_)
        releaseDevice(record);
    records_.clear();
    system_.reset();
}

void InputDevice::readAll(const CurrentTime& time)
{
    for (InputDeviceRecord& record : records_)
        readDevice(record, time, false);
}

// Delivers at most one queued key event, then reads new data behind it, so a key is heard one read
// after it arrived at the earliest. With a press and a release in the same batch, the next read
// delivers the press and the one after that the release. With discard set nothing is delivered
// from the queue, but axis data still reaches the sink.
void InputDevice::readDevice(InputDeviceRecord& record, const CurrentTime& time, bool discard)
{
    const bool locked = sink_ && sink_->inputLocked();
    if (locked)
        record.pending.clear();
    if (!discard && !record.pending.empty()) {
        const InputKeyEvent event = record.pending.front();
        record.pending.pop_front();
        if (sink_)
            sink_->keyEvent(time, event.code, event.down);
    }
    // A disabled device is given up once and no longer read, though keys already in its queue
    // still go out one per read.
    if (record.device && !record.enabled) {
        if (record.acquired)
            (void)record.device->unacquire();
        record.acquired = false;
    } else if (record.device) {
        if (!record.acquired) {
            (void)record.device->acquire();
            record.acquired = true;
        }
        (void)record.device->acquire();
        (void)record.device->poll();
        std::array<platform::InputDatum, READ_CAPACITY> data;
        uint32_t count = 0;
        if (!inputSucceeded(record.device->getDeviceData(data, count)))
            count = 0;
        for (uint32_t i = 0; i < count && i < data.size(); ++i) {
            const int32_t code = keyCodeFromDeviceOffset(record.kind, data[i].offset);
            if (code == INPUT_ACTION_NONE)
                continue;
            if (code > LAST_AXIS_CODE) {
                record.pending.push_back({code, (data[i].data & KEY_DOWN_BIT) != 0});
                continue;
            }
            // The cast to a signed number comes first, so movement to the left or up stays
            // negative: 0xFFFFFFFB becomes -5, not about four billion.
            float value = static_cast<float>(static_cast<int32_t>(data[i].data));
            if (std::abs(value) > AXIS_LIMIT)
                value = 0.0f;
            if (!sink_)
                continue;
            if (code == 0 || code == 2)
                sink_->pointerMove(value, 0.0f);
            else if (code == 1 || code == 3)
                sink_->pointerMove(0.0f, value);
            else
                sink_->wheel(value);
        }
    }
    // Asked again after the read, because the loop above queues keys even under the lock and the
    // lock may have changed during the sink calls.
    if (sink_ && sink_->inputLocked())
        record.pending.clear();
    if (sink_)
        sink_->deviceRead();
}

void InputDevice::flush(const CurrentTime& time)
{
    if (sink_)
        sink_->sleepMilliseconds(FLUSH_SLEEP_MILLISECONDS);
    for (InputDeviceRecord& record : records_) {
        readDevice(record, time, true);
        // Reads until a pass brings no more keys, since one read may not empty the device.
        while (!record.pending.empty()) {
            record.pending.clear();
            readDevice(record, time, true);
        }
    }
}

void InputDevice::setRelativeMouse(bool relative)
{
    relativeMouse_ = relative;
    if (system_)
        system_->setRelativeMouse(relative);
}

} // namespace kv
