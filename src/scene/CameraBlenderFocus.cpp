/*
 * Picks the distance a camera focuses on each frame, smooths it over time and derives the near and
 * far limits from it. track() runs focusDistance(), stores the result in the record and then calls
 * updateDepthOfFieldRange(), which reads it back from there. The smoothing filter carries state
 * between frames; it is set up on the first call that needs it and again after restart().
 */
#include "scene/CameraBlenderFocus.h"

#include "core/settings/SettingsAccess.h"
#include "scene/CameraCoreRecord.h"

#include <algorithm>
#include <cmath>

namespace kv {

DepthOfFieldSettings readDepthOfFieldSettings(const IniConfig& settings)
{
    DepthOfFieldSettings values;
    // The finite test comes before the cast because converting NaN to an integer is undefined. The
    // cast truncates, so 2.9 gives 2 stages.
    const float count = readFloatSetting(settings, "camera", "dof_smooth_count", 2.0f);
    // A stage count beyond a few dozen is a typing error, not a wish.
    values.smoothCount = std::isfinite(count) ? static_cast<int32_t>(std::clamp(count, 0.0f, 32.0f)) : 2;
    values.smoothStart = readFloatSetting(settings, "camera", "dof_smooth_start", 0.5f);
    values.smoothStep = readFloatSetting(settings, "camera", "dof_smooth_step", 0.2f);
    values.minimalFocusDistance = readFloatSetting(settings, "camera", "dof_minimal_focus_distance", 1.0f);
    values.maximumFocusDistance = readFloatSetting(settings, "camera", "dof_maximum_focus_distance", 20.0f);
    values.maximumFocusAimDistance = readFloatSetting(settings, "camera", "dof_maximum_focus_aim_distance", 20.0f);
    values.maximumFocusAngle = readFloatSetting(settings, "camera", "dof_maximum_focus_angle", 0.75f);
    return values;
}

void updateDepthOfFieldRange(float* record, float zoom)
{
    const float focus = record[DOF_FOCUS];
    float t = 1.0f;
    if (zoom != 0.0f) {
        // With focus 10 and zoom 2, t is 8 / 12 and the far term uses about 6.67. With focus 1 and
        // zoom 3, t is -0.5 and becomes 0.5.
        t = (focus - zoom) / (zoom + focus);
        if (t < 0.0f)
            t += 1.0f;
    }
    record[DOF_NEAR] = record[DOF_NEAR_BASE] + record[DOF_NEAR_COEFFICIENT] * focus * focus;
    const float far = t * focus;
    record[DOF_FAR] = record[DOF_FAR_BASE] + record[DOF_FAR_COEFFICIENT] * far * far;
    // Keeps the focus inside the range: a far value below a focus of 10 becomes 11.
    if (record[DOF_FAR] < focus)
        record[DOF_FAR] = 1.1f * focus;
}

float DepthOfFieldFocus::track(float* record, int32_t kind, const PoseMatrix& camera, const FocusSubject& subject,
                               float zoom, const DepthOfFieldSettings& settings, double worldTime)
{
    record[DOF_FOCUS] = focusDistance(kind, camera, subject, settings, worldTime);
    updateDepthOfFieldRange(record, zoom);
    return record[DOF_FOCUS];
}

float DepthOfFieldFocus::focusDistance(int32_t kind, const PoseMatrix& camera, const FocusSubject& subject,
                                       const DepthOfFieldSettings& settings, double worldTime)
{
    // These kinds return before the filter is touched, so its state stays as the last tracked
    // frame left it.
    if (kind == CK_CHARACTER || kind == CK_THIRD_PERSON)
        return CHARACTER_FOCUS;
    if (subject.kind == FocusSubject::CHARACTER_UNTRACKED)
        return filtering() ? filter_.output : settings.maximumFocusDistance;

    const bool aimed = subject.kind != FocusSubject::CHARACTER_HEAD;
    // With no subject the offset is zero, so the division by dist below is skipped, c stays 0 and
    // the off-view test holds the focus.
    const Vector3 target = subject.kind == FocusSubject::NONE ? camera.origin : subject.point;
    const Vector3 d = camera.origin - target;
    const float dist = length(d);
    float c = dist;
    // The third axis points backwards, as d does, so a target straight ahead gives a cosine of 1.
    const Vector3 view = camera.rotation.row[2];
    if (aimed && std::fabs(dot(d, view)) > 0.0f)
        c = dot(d * (1.0f / dist), view);

    float focus = std::clamp(dist, settings.minimalFocusDistance, settings.maximumFocusDistance);
    // A new filter starts at the current distance, so the focus does not glide in from an
    // unrelated value.
    if (!filtering()) {
        filter_.resize(settings.smoothCount, settings.smoothStart, settings.smoothStep);
        filter_.reset(focus, worldTime);
    }
    if (aimed && c < OFF_VIEW_COSINE)
        focus = filter_.output;
    if (filtering()) {
        // The new distance enters at the first stage, and what leaves the filter is the focus
        // returned.
        filter_.stages.front().value = focus;
        filter_.stages.front().time = worldTime;
        filter_.update(worldTime);
        focus = filter_.output;
    }
    return focus;
}

} // namespace kv
