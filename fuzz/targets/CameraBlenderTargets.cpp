// A camera blender's saved record, read by the blender itself: what it
// writes after a read must read back to the same bytes, and a few frames of
// blending on whatever was read must not fault.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "core/time/CurrentTime.h"
#include "scene/CameraBlender.h"
#include "scene/CameraBlenderHost.h"
#include "scene/CameraCommands.h"

#include <string>

namespace kv::fuzz {

namespace {

// Every name is a waypoint and an entity; the still frames go nowhere.
class FuzzBlenderHost final : public CameraBlenderHost {
public:
    virtual ~FuzzBlenderHost() = default;
    void kindPose(PoseMatrix&, const CurrentTime&) override {}
    PoseMatrix cameraPose() const override { return PoseMatrix::translation({0.0f, 1.7f, 5.0f}); }
    void setPlayerCamera(bool, const CurrentTime&) override {}
    void resetCharacterRig(const CurrentTime&) override {}
    bool thirdPersonPose(PoseMatrix& pose, const CurrentTime&) override
    {
        pose = PoseMatrix::translation({0.0f, 2.0f, 3.0f});
        return true;
    }
    void handPoseToRigs(const PoseMatrix&, const CurrentTime&) override {}
    bool findCameraWaypoint(const std::string& name, PoseMatrix& pose) override
    {
        pose = PoseMatrix::translation({static_cast<float>(name.size()), 1.0f, -2.0f});
        return true;
    }
    bool entityPose(const char*, const char*, PoseMatrix& pose) override
    {
        pose = PoseMatrix::translation({1.0f, 1.0f, 1.0f});
        return true;
    }
    void captureStillPicture() override {}
    void createStillFrame(const std::string&, const std::string&) override {}
    void setStillFrameColour(const std::string&, float, float, float, float) override {}
    void deleteStillFrame(const std::string&) override {}
    float randomUnit() override { return 0.5f; }
};

std::string blenderBytesOf(const CameraBlender& blender)
{
    MemoryStream out;
    if (blender.write(out) < 0)
        __builtin_trap();
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.size()));
}

CurrentTime blenderFrame(double delta)
{
    CurrentTime time;
    time.world.delta = delta;
    time.game.delta = delta;
    time.real.delta = delta;
    return time;
}

} // namespace

void fuzzCameraBlenderRecord(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    FuzzBlenderHost host;
    CameraBlender blender(&host);
    if (blender.read(stream) < 0)
        return;
    for (const BlendItem& item : blender.items()) {
        if (item.command.camera[CAMERA_COMMAND_NAME_CAPACITY - 1] != '\0' || item.effect.name.back() != '\0')
            __builtin_trap();
    }
    const std::string first = blenderBytesOf(blender);
    MemoryStream again;
    if (again.write(first.data(), static_cast<int32_t>(first.size())) != static_cast<int32_t>(first.size()))
        __builtin_trap();
    again.setPosition(0);
    CameraBlender reread(&host);
    if (reread.read(again) < 0 || blenderBytesOf(reread) != first)
        __builtin_trap();
    PoseMatrix pose;
    float zoom = 0.0f;
    for (int frame = 0; frame < 4 && !reread.empty(); ++frame)
        (void)reread.update(pose, zoom, blenderFrame(0.25));
    reread.stop(CurrentTime{});
}

int32_t writeCameraBlenderSeed(DataStream& out)
{
    FuzzBlenderHost host;
    CameraBlender blender(&host);
    // A picture cut, then a word looking at the keeper's head with a wider
    // view, as a script would play them.
    CameraStack stack;
    if (!parseCameraCommands(stack, "b8 [5 cam_tower] 1 [3 cam_quay *keeper f20]"))
        return -1;
    const std::vector<CameraCommand> words = stack.release();
    if (!blender.play(words, CurrentTime{}))
        return -1;
    PoseMatrix pose;
    float zoom = 0.0f;
    for (int frame = 0; frame < 22; ++frame)
        (void)blender.update(pose, zoom, blenderFrame(0.25));
    const int32_t written = blender.write(out);
    blender.stop(CurrentTime{});
    return written;
}

} // namespace kv::fuzz
