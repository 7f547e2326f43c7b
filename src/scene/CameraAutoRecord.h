// The saved record of a camera's automatic camera (CameraAuto), as the
// camera's record moves it. A fresh one holds what a newly built automatic
// camera saves: no choice (index -1, score -1), empty camera bodies and
// masks, and three smoothers of three stages with the time constants 0.9,
// 1.0 and 1.1 s.
#pragma once

#include "core/math/Vector3.h"
#include "core/math/VectorSmoother.h"

#include <array>
#include <cstdint>
#include <string>

namespace kv {

class DataStream;

struct CameraAutoRecord {
    // A camera waypoint's body: limits (144), minimum and maximum range (4
    // each), second pose (48); kept as stored.
    static constexpr int32_t BODY_SIZE = 144 + 4 + 4 + 48;
    static_assert(BODY_SIZE == 200);
    using Body = std::array<uint8_t, BODY_SIZE>;

    CameraAutoRecord();
    CameraAutoRecord(const CameraAutoRecord&) = default;
    CameraAutoRecord& operator=(const CameraAutoRecord&) = default;
    // The smoothers hold no device data; their stages go with the record.
    ~CameraAutoRecord();

    uint32_t flags = 0;
    Body current{};
    Body currentEnd{};
    std::string mask;
    VectorSmoother targetSmoother;
    VectorSmoother positionSmoother;
    VectorSmoother flyerSmoother;
    Vector3 lastPosition;
    std::string areaMask;
    int32_t chosenIndex = -1;
    float chosenScore = -1.0f;
    float chosenParam = 0.0f;
    int32_t chosenType = 0;
    Body chosenCamera{};
    Body chosenCameraEnd{};

    // Bytes moved, or the first negative result; a failed read keeps what
    // the record held.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    [[nodiscard]] int32_t read(DataStream& stream);
};

} // namespace kv
