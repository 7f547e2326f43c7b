// A camera blender's saved record, read by the blender itself: what it
// writes after a read must read back to the same bytes, and a few frames of
// blending on whatever was read must not fault.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "core/time/CurrentTime.h"
#include "scene/CameraBlender.h"
#include "scene/CameraBlenderHost.h"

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
    bool entityPose(const std::string&, const std::string&, PoseMatrix& pose) override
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
        if (item.command.camera.back() != '\0' || item.effect.name.back() != '\0')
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
    CameraBlenderCommand picture;
    picture.setCameraName("cam_tower");
    picture.blendTime = 8.0f;
    picture.hold = 5.0f;
    picture.pictureBlend = 1;
    CameraBlenderCommand look;
    look.setCameraName("cam_quay");
    look.blendTime = 1.0f;
    look.hold = 3.0f;
    look.flags |= CameraBlenderCommand::FLAG_TARGET | CameraBlenderCommand::FLAG_FOV;
    setBlenderName(look.target.object, "keeper");
    setBlenderName(look.target.bone, "bip01 head");
    look.fov = 0.2f;
    if (!blender.play({picture, look}, CurrentTime{}))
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
