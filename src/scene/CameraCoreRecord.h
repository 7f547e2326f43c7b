// The saved record of one camera of a scene, in its full layout, so that
// saved games keep their form while the camera is still a stand-in: the
// stand-in fills the fields it has and leaves the rest at what a newly built
// camera saves; reading gives back every field, and the stand-in takes the
// ones it has.
#pragma once

#include "core/math/Matrix4.h"
#include "core/math/PoseMatrix.h"
#include "core/volume/IntersectionFrustum.h"
#include "core/volume/IntersectionOBBox.h"
#include "core/volume/IntersectionSphere.h"
#include "scene/CameraAutoRecord.h"
#include "scene/CameraBlenderRecord.h"
#include "scene/pvs/PVSData.h"

#include <cstdint>
#include <string>

namespace kv {

class DataStream;

// The sources that place a camera; the camera's mode holds one of them.
enum CameraKind : int32_t {
    CK_MOVIE = 0,
    CK_STILL = 1,
    CK_POINTER = 2,
    CK_IDLE = 3,
    CK_CHARACTER = 4,
    CK_SCRIPTED = 5,
    CK_FREE = 6,
    CK_SCREEN = 7,
    CK_AUTO = 8,
    CK_THIRD_PERSON = 9,
    CK_FOLLOW_MODE = 11,
};

struct CameraCoreRecord {
    // Stored names fill a 128-byte buffer: 127 characters and a terminator.
    static constexpr int32_t NAME_SIZE = 128;
    static constexpr int32_t EFFECT_NONE = 0;
    static constexpr int32_t EFFECT_CRAZY = 1;

    CameraCoreRecord();

    // Places the picking box and the visibility sphere at `pose` with the
    // record's sizes, as the camera does when it is reset.
    void placeVolumes();

    std::string name;
    PoseMatrix viewPose;
    PoseMatrix pose;
    Matrix4 view;
    Matrix4 world;
    Matrix4 projection;
    Matrix4 viewProjection;
    int32_t effect = EFFECT_NONE;
    IntersectionOBBox nearBox;
    IntersectionSphere sphere;
    // Written for the layout's sake; reading skips it (the camera rebuilds
    // its frustum from the pose).
    IntersectionFrustum frustum;
    uint32_t spot = 0;
    uint32_t shownSpot = 0;
    float sphereRadius = 0.2f;
    float nearBoxLength = 1.8f;
    float nearBoxWidth = 0.6f;
    CameraBlenderRecord blender;
    CameraAutoRecord autoCamera;
    PVSData pvs;
    int32_t mode = CK_FOLLOW_MODE;
    int32_t lastKind = CK_FOLLOW_MODE;

    // Bytes moved, or the first negative result. Reading keeps the stored
    // projection out (a camera keeps its own until it updates) and fills the
    // record only when the whole record was read.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    [[nodiscard]] int32_t read(DataStream& stream);
};

} // namespace kv
