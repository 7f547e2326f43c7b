// A scene's camera as a saved game holds it, read by the camera itself. The
// camera keeps its own projection and frustum, so what it writes after a
// read is its own record; reading that back and writing again must give the
// same bytes.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "core/time/CurrentTime.h"
#include "scene/CameraCore.h"

#include <string>
#include <utility>

namespace kv::fuzz {

namespace {

std::string cameraBytesOf(const CameraCore& camera)
{
    MemoryStream out;
    if (camera.write(out) < 0)
        __builtin_trap();
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.size()));
}

} // namespace

void fuzzCameraRecord(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    CameraCore camera(nullptr, "fuzz", CurrentTime{});
    if (camera.read(stream) < 0)
        return;
    if (camera.name().size() > CameraCore::NAME_CAPACITY)
        __builtin_trap();
    const std::string first = cameraBytesOf(camera);
    MemoryStream again;
    if (again.write(first.data(), static_cast<int32_t>(first.size())) != static_cast<int32_t>(first.size()))
        __builtin_trap();
    again.setPosition(0);
    CameraCore reread(nullptr, "fuzz", CurrentTime{});
    if (reread.read(again) < 0 || cameraBytesOf(reread) != first)
        __builtin_trap();
}

int32_t writeCameraSeed(DataStream& out)
{
    CameraCore camera(nullptr, "tower", CurrentTime{});
    camera.setPose(PoseMatrix::translation({3.0f, 1.5f, -4.0f}), CurrentTime{});
    CameraStack stack;
    if (!parseCameraCommands(stack, "[tower f60]"))
        return -1;
    const bool played = camera.setEffect("crazy") && camera.playCommands(std::move(stack), CurrentTime{});
    stack.clear();
    if (!played)
        return -1;
    return camera.write(out);
}

} // namespace kv::fuzz
