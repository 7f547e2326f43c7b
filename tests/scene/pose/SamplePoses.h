// One pose of each kind with every field set to a value of its own, for the
// record, text and XML tests of poses.
#pragma once

#include "core/stream/MemoryStream.h"
#include "scene/pose/KvPose.h"
#include "scene/pose/KvPoseCamera.h"
#include "scene/pose/KvPoseEffect.h"
#include "scene/pose/KvPoseModel.h"
#include "scene/pose/KvPoseTrigger.h"
#include "scene/pose/KvPoseVolume.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace kv::test {

inline PoseMatrix samplePlacement()
{
    // Three different numbers, so that swapped components show up in a comparison.
    return PoseMatrix::translation({1.0f, 2.0f, 4.0f});
}

// Returns null when no pose can be created for the kind; callers here use the result without
// checking, so they must pass a real kind. The caller owns the pose, which has no live object.
inline std::unique_ptr<KvPose> samplePose(KvPoseKind kind, const char* name)
{
    std::unique_ptr<KvPose> pose = KvPose::create(kind);
    if (!pose)
        return pose;
    pose->setName(name);
    pose->pose = samplePlacement();
    switch (kind) {
    case KVPOSE_TRIGGER:
        static_cast<KvPose_Trigger&>(*pose).size = {1.0f, 2.0f, 4.0f};
        break;
    case KVPOSE_MODEL: {
        auto& model = static_cast<KvPose_Model&>(*pose);
        model.size = {2.0f, 2.0f, 2.0f};
        model.textureSetValue = 3;
        model.modelName = "chr_guard";
        model.animationName = "stay";
        // A trajectory on a model that is not random is refused by createInstance, so this sample
        // suits the record, text and XML tests but not the making of a live model.
        model.trajectory.points = {{1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 1.0f}};
        break;
    }
    case KVPOSE_CAMERA: {
        auto& camera = static_cast<KvPose_Camera&>(*pose);
        for (int32_t side = 0; side < 4; ++side) {
            // Gives 0.25, 0.5, 0.75 and 1.0 for sides 0 to 3, all exact in binary, so their
            // printed forms are exact too.
            const float first = 0.25f * static_cast<float>(side + 1);
            // A limit is held as raw bytes, so the float is copied in and not assigned through a
            // cast pointer.
            std::memcpy(camera.limits[static_cast<size_t>(side)].bytes.data(), &first, sizeof first);
            // Marks a byte well past the first float with 1 to 4, so a writer that kept only the
            // start of each limit would be caught.
            camera.limits[static_cast<size_t>(side)].bytes[35] = static_cast<uint8_t>(side + 1);
        }
        camera.minRange = 2.0f;
        camera.maxRange = 50.0f;
        camera.pose2 = PoseMatrix::translation({0.0f, 1.0f, 0.0f});
        break;
    }
    case KVPOSE_PARTICLE: {
        auto& particle = static_cast<KvPose_Particle&>(*pose);
        particle.size = {0.5f, 0.5f, 0.5f};
        // The leading "-" is part of the stored name and must survive in records and text; it is
        // interpreted only when an effect is made.
        particle.particleName = "-smoke";
        break;
    }
    case KVPOSE_LIGHT: {
        auto& light = static_cast<KvPose_Light&>(*pose);
        light.size = {4.0f, 4.0f, 4.0f};
        light.lightDataName = "lamp";
        break;
    }
    case KVPOSE_VOLUME:
        static_cast<KvPose_Volume&>(*pose).points.points = {{2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, {-2.0f, 0.0f, 0.0f}};
        break;
    // A Point ends up here: it has nothing to fill beyond the name and placement set above.
    default:
        break;
    }
    return pose;
}

// The binary record that the engine's writer makes of a pose.
inline std::string poseRecordOf(const KvPose& pose)
{
    MemoryStream stream;
    // A failed save marks the test as failed but does not stop it, so the returned string may then
    // be empty or partial. Two such strings could compare equal, and this check is what reveals
    // it.
    EXPECT_GT(KvPose::save(pose, stream), 0) << pose.name();
    return contentsOf(stream);
}

// The text record that the engine's writer makes of a pose.
inline std::string poseTextOf(const KvPose& pose)
{
    MemoryStream stream;
    // As for the binary record, a failed print is reported with the pose's name and the text so
    // far is still returned.
    EXPECT_GT(KvPose::print(pose, stream), 0) << pose.name();
    return contentsOf(stream);
}

} // namespace kv::test
