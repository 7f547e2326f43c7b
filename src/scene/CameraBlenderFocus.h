// The depth-of-field focus a camera tracks every frame and the near and far
// distances derived from it. The record is the game's eight depth-of-field
// view values: 0 near, 1 focus, 2 far, 3 unused here, 4 near base, 5 near
// coefficient, 6 far base, 7 far coefficient (4-7 come from the sky).
#pragma once

#include "core/math/FloatSmoother.h"
#include "core/math/PoseMatrix.h"

#include <cstdint>

namespace kv {

class IniConfig;

// INI section camera.
struct DepthOfFieldSettings {
    int32_t smoothCount = 2;
    float smoothStart = 0.5f;
    float smoothStep = 0.2f;
    float minimalFocusDistance = 1.0f;
    float maximumFocusDistance = 20.0f;
    float maximumFocusAimDistance = 20.0f;
    float maximumFocusAngle = 0.75f;
};
DepthOfFieldSettings readDepthOfFieldSettings(const IniConfig& settings);

// The depth-of-field slots of the view values.
inline constexpr int32_t DOF_NEAR = 0;
inline constexpr int32_t DOF_FOCUS = 1;
inline constexpr int32_t DOF_FAR = 2;
inline constexpr int32_t DOF_NEAR_BASE = 4;
inline constexpr int32_t DOF_NEAR_COEFFICIENT = 5;
inline constexpr int32_t DOF_FAR_BASE = 6;
inline constexpr int32_t DOF_FAR_COEFFICIENT = 7;
inline constexpr int32_t DOF_SLOTS = 8;

// Near and far from the focus in slot 1 and the camera's zoom (0 for none):
// with F the focus and t = (F - z) / (z + F) (plus 1 when negative), near =
// R4 + R5 F² and far = R6 + R7 (t F)², at least 1.1 F when below F.
void updateDepthOfFieldRange(float* record, float zoom);

// What the focus looks at this frame.
struct FocusSubject {
    enum Kind {
        // The scene chose a look target for the camera.
        LOOK_TARGET,
        // The main character's head, while its model is shown and looking.
        CHARACTER_HEAD,
        // A main character whose head is not to be followed: the focus holds.
        CHARACTER_UNTRACKED,
        // No main character: the camera's own position, so the focus holds.
        NONE,
    };
    Kind kind = NONE;
    Vector3 point;
};

class DepthOfFieldFocus {
public:
    // The focus of a character or third-person camera.
    static constexpr float CHARACTER_FOCUS = 20.0f;
    // A target further off the view direction than this cosine (about 78
    // degrees) does not pull the focus.
    static constexpr float OFF_VIEW_COSINE = 0.2f;

    DepthOfFieldFocus() = default;
    DepthOfFieldFocus(const DepthOfFieldFocus&) = delete;
    DepthOfFieldFocus& operator=(const DepthOfFieldFocus&) = delete;
    ~DepthOfFieldFocus() { filter_.release(); }

    // The focus for a camera at `camera` whose kind is `kind`, written with
    // near and far into `record`.
    float track(float* record, int32_t kind, const PoseMatrix& camera, const FocusSubject& subject, float zoom,
                const DepthOfFieldSettings& settings, double worldTime);
    // A camera that jumped starts its focus over from the new distance.
    void restart() { filter_.release(); }
    bool filtering() const { return !filter_.stages.empty(); }

private:
    float focusDistance(int32_t kind, const PoseMatrix& camera, const FocusSubject& subject,
                        const DepthOfFieldSettings& settings, double worldTime);

    FloatSmoother filter_;
};

} // namespace kv
