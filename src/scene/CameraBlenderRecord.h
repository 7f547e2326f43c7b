// The saved state of a camera's blender: its two poses and its blend items,
// each with its picture effect, its camera word, its envelope and the poses
// its placement was built from. An item is 1,255 bytes in the stream.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Quaternion.h"
#include "core/util/BlenderHeader.h"
#include "scene/CameraCommand.h"
#include "scene/PictureEffect.h"

#include <cstdint>
#include <vector>

namespace kv {

class DataStream;

struct BlendItem {
    // active (1), effect (224), reserved (4), command (724), envelope (81),
    // orientation (16), position (12), hasTarget (1), four poses (192).
    static constexpr int32_t RECORD_SIZE = 1 + PictureEffect::RECORD_SIZE + 4 + CameraCommand::SIZE +
                                           BlenderHeader::RECORD_SIZE + 16 + 12 + 1 + 4 * 48;
    static_assert(RECORD_SIZE == 1255);

    bool active = false;
    PictureEffect effect;
    int32_t reserved = 0;
    CameraCommand command = zeroCameraCommand();
    BlenderHeader envelope;
    Quaternion orientation = identityQuaternion();
    Vector3 position;
    // Not stored: both follow from the word when an item is read.
    // 1 + the word's field-of-view change; 0 without one.
    float zoom = 0.0f;
    bool hasCentre = false;
    bool hasTarget = false;
    PoseMatrix targetPose;
    PoseMatrix basePose;
    PoseMatrix centrePose;
    PoseMatrix lookPose;

    [[nodiscard]] int32_t write(DataStream& stream) const;
    // Changes nothing on failure.
    [[nodiscard]] int32_t read(DataStream& stream);
};

struct CameraBlenderRecord {
    PoseMatrix startPose;
    PoseMatrix currentPose;
    std::vector<BlendItem> items;

    // Bytes moved, or the first negative result; a failed read keeps what
    // the record held. A count the bytes left cannot hold is refused.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    [[nodiscard]] int32_t read(DataStream& stream);
};

} // namespace kv
