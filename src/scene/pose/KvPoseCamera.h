// A camera placement: `pose` where the camera stands, `pose2` the end of a
// line camera (a zero X axis: none), the four pan limits and the range. The
// limits stay raw 36-byte blocks, always up, down, left, right: their meaning
// is the automatic camera's business. The camera type comes from the end of
// the name (KVPOSE_CAMERA_SUFFIXES).
#pragma once

#include "scene/pose/KvPose.h"

#include <array>
#include <cstdint>

namespace kv {

struct CameraLimitRecord {
    std::array<uint8_t, 36> bytes{};

    // The record's first float, all that one number can show of it.
    float firstFloat() const;
    friend bool operator==(const CameraLimitRecord&, const CameraLimitRecord&) = default;
};

static_assert(sizeof(CameraLimitRecord) == 36);

enum CameraLimitSide : int32_t {
    CAMERA_LIMIT_UP = 0,
    CAMERA_LIMIT_DOWN = 1,
    CAMERA_LIMIT_LEFT = 2,
    CAMERA_LIMIT_RIGHT = 3,
};

class KvPose_Camera final : public KvPose {
public:
    PoseMatrix pose2{Matrix3{}, Vector3{}};
    std::array<CameraLimitRecord, 4> limits{};
    float minRange = 1.0f;
    float maxRange = 100.0f;

    static constexpr int32_t LIMITS_SIZE = 4 * static_cast<int32_t>(sizeof(CameraLimitRecord));

    // 0 to 4 by the name's ending.
    static int32_t cameraType(const KvPose_Camera& camera) { return cameraTypeOfName(camera.name()); }

    KvPoseKind kind() const override { return KVPOSE_CAMERA; }
    [[nodiscard]] int32_t writeKindBody(DataStream& stream) const override;
    [[nodiscard]] int32_t readKindBody(DataStream& stream) override;
    [[nodiscard]] int32_t printKindBody(DataStream& stream) const override;
    [[nodiscard]] int32_t parseKindBody(PoseTextInput& input) override;
    void exportXml(XmlTag& parent, int32_t number) const override;
    void copyBodyTo(KvPose& other) const override;
};

} // namespace kv
